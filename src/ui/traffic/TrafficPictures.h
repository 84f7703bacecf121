// Pictures of the log's lines as drawn, so that a line drawn again is copied
// rather than set glyph by glyph: lines of the same text share one layout,
// and a module streaming a steady weight sends the same few lines over and
// over, each drawn anew at every refresh. A layout gets its picture the
// second time it is drawn, so lines seen once cost no more than before.
#pragma once

#include <QCache>
#include <QColor>
#include <QImage>

#include <memory>

class QBrush;
class QPainter;
class QPointF;
class QTextLayout;
class QWidget;

class TTrafficPictures {
public:
    // The pixels the pictures may hold together.
    static constexpr int PixelsMax = 4 * 1024 * 1024;

    TTrafficPictures() : FPictures(PixelsMax) {}

    // Draws layout, rows high, with its top left at text on a band as wide
    // as on (a viewport) filled with background, in painter's pen.
    void Draw(QPainter& painter, const std::shared_ptr<QTextLayout>& layout, const QPointF& text, int rows,
              int rowHeight, const QWidget& on, const QBrush& background);
    // After a change of look: colours, font, width.
    void Clear() { FPictures.clear(); }

private:
    struct TPicture {
        std::shared_ptr<QTextLayout> Layout;  // kept, so that its address names no other
        QImage Image;                         // null until drawn a second time
        QColor Ink;                           // what it was drawn in
        QColor Paper;
        bool bOverhangs;                      // glyphs past its rows: always drawn as it is
    };
    QCache<const QTextLayout*, TPicture> FPictures;  // cost: pixels
};
