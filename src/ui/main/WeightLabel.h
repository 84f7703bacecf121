// The weight label drawn cheaply: a reading that changes with every record
// repaints only the characters that changed, from glyph pictures made once,
// over a picture of what lies beneath the label.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QPaintEvent;
class QRegion;

// Takes over the painting of a plain-text QLabel of absolute geometry; the
// label keeps its text, object name, geometry, palette and accessibility.
// Qt fills text of more than 64 px from outlines at every paint (TrueType
// hinting included), which is what a 133 px weight costs. The pictures are
// made by the same raster fill, so the label looks as QLabel draws it (a level
// or two apart on a few edge pixels, where Qt cuts a whole text's outline
// into bands).
// The label draws itself while disabled (the style's disabled look) or on a
// scaled screen.
class TWeightLabel : public QObject {
public:
    explicit TWeightLabel(QLabel* label);
    ~TWeightLabel() override;

    // Sets the label's text; only the characters that changed are repainted.
    void SetText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPlaced {
        QRawFont Font;
        quint32 Glyph = 0;
        QPointF Origin;  // the baseline origin in the label
    };
    struct TPicture {
        QRawFont Font;
        quint32 Glyph = 0;
        QPointF Fraction;  // of the origin, in 1/64 px
        QRgb Colour = 0;
        QImage Image;
        QPoint Offset;  // of the picture from the origin's whole pixel
    };
    struct TShown {
        const TPicture* Picture = nullptr;
        QRect Rect;  // in the label
    };

    bool Painting() const;
    void UpdateMode();
    void Layout();
    QRgb TextColour() const;
    const TPicture& PictureOf(const TPlaced& glyph, QRgb colour);
    std::vector<TShown> Shown(QRgb colour);
    void Paint(QPaintEvent* event);
    void Invalidate(bool bBackground);

    QLabel* FLabel;
    bool FPainting = false;
    QString FLaidOut;
    bool FLaidOutValid = false;
    std::vector<TPlaced> FGlyphs;
    QHash<QString, std::vector<TPlaced>> FLayouts;  // by text, in the present font
    std::vector<TShown> FShown;  // as on screen once the pending repaint is done
    std::vector<std::unique_ptr<TPicture>> FCache;
    QImage FBackground;
};
