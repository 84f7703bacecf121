#include "TrafficPictures.h"

#include <QBrush>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

void TTrafficPictures::Draw(QPainter& painter, const std::shared_ptr<QTextLayout>& layout, const QPointF& text,
                            int rows, int rowHeight, const QWidget& on, const QBrush& background)
{
    const qreal ratio = on.devicePixelRatioF();
    const QSize size(on.width(), std::max(1, rows) * rowHeight);
    const QPoint top(0, int(text.y()));
    const int cost = size.width() * size.height();
    if (cost > PixelsMax / 8 || background.style() != Qt::SolidPattern) {
        layout->draw(&painter, text);
        return;
    }
    TPicture* picture = FPictures.object(layout.get());
    // In the format drawn on, so that its glyphs blend as they would there: a
    // widget's painter draws on the window's backing store.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const QImage::Format format = device && device->devType() == QInternal::Image
                                      ? static_cast<const QImage*>(device)->format()
                                      : QImage::Format_ARGB32_Premultiplied;
    // The colours move with the window's state (active, disabled) as well.
    const QColor ink = painter.pen().color();
    const QColor paper = background.color();
    if (picture && !picture->Image.isNull() && picture->Image.deviceIndependentSize().toSize() == size &&
        qFuzzyCompare(picture->Image.devicePixelRatio(), ratio) && picture->Image.format() == format &&
        picture->Ink == ink && picture->Paper == paper) {
        painter.drawImage(top, picture->Image);
        return;
    }
    if (!picture || picture->bOverhangs) {
        // Seen once: drawn as it is, and remembered.
        layout->draw(&painter, text);
        if (!picture)
            FPictures.insert(layout.get(), new TPicture{layout, {}, {}, {}, false}, 1);
        return;
    }
    // Glyphs of a fallback font may reach past the rows, over the next line's
    // top; a picture would cut them off there.
    const QRectF band(0, 0, size.width(), size.height());
    for (const QGlyphRun& run : layout->glyphRuns()) {
        if (!band.contains(run.boundingRect().translated(text.x(), 0))) {
            picture->bOverhangs = true;
            layout->draw(&painter, text);
            return;
        }
    }
    QImage image(size * ratio, format);
    image.setDevicePixelRatio(ratio);
    image.fill(paper);
    {
        QPainter p(&image);
        p.setPen(painter.pen());
        layout->draw(&p, QPointF(text.x(), 0));
    }
    painter.drawImage(top, image);
    FPictures.insert(layout.get(), new TPicture{layout, std::move(image), ink, paper, false}, cost);
}
