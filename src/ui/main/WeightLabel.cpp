#include "WeightLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLayout>
#include <QtMath>

namespace {

// Enough for every status letter and digit in two colours at a few
// sub-pixel offsets; past it the pictures are made again.
constexpr std::size_t CacheMax = 512;
constexpr qsizetype LayoutsMax = 256;

// QFixed's step: positions at finer offsets are the same glyph picture.
QPointF Fraction(QPointF origin)
{
    const auto frac = [](qreal v) { return qRound((v - qFloor(v)) * 64) / 64.0; };
    return {frac(origin.x()), frac(origin.y())};
}

}  // namespace

TWeightLabel::TWeightLabel(QLabel* label) : QObject(label), FLabel(label)
{
    // A fixed size: a new text width asks no layout of the parent.
    FLabel->setFixedSize(FLabel->size());
    // A status letter and digits: never rich text, and not looked at as such.
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->installEventFilter(this);
    if (QWidget* parent = FLabel->parentWidget())
        parent->installEventFilter(this);
    UpdateMode();
}

TWeightLabel::~TWeightLabel() = default;

// Disabled (the port closed), the style's own look; on a scaled screen
// the pictures would need the scale, so QLabel draws then as well.
bool TWeightLabel::Painting() const
{
    return FLabel->isEnabled() && FLabel->devicePixelRatio() == 1 && FLabel->textFormat() != Qt::RichText &&
           FLabel->pixmap().isNull();
}

void TWeightLabel::UpdateMode()
{
    const bool painting = Painting();
    if (painting == FPainting)
        return;
    FPainting = painting;
    // Opaque: what lies beneath comes from the background picture, so the
    // group box is not painted again under every new reading.
    FLabel->setAttribute(Qt::WA_OpaquePaintEvent, painting);
    // QLabel::setText repaints its contents rectangle; emptied, the label
    // repaints only what SetText names.
    FLabel->setContentsMargins(0, 0, painting ? FLabel->width() : 0, 0);
    FLaidOutValid = false;
    FShown.clear();
    FLabel->update();
}

void TWeightLabel::SetText(const QString& text)
{
    FLabel->setText(text);
    if (!FPainting)
        return;
    const std::vector<TShown> before = FShown;
    Layout();
    FShown = Shown(TextColour());
    QRegion dirty;
    const std::size_t n = std::max(before.size(), FShown.size());
    for (std::size_t i = 0; i < n; ++i) {
        const TShown* b = i < before.size() ? &before[i] : nullptr;
        const TShown* a = i < FShown.size() ? &FShown[i] : nullptr;
        if (a && b && a->Picture == b->Picture && a->Rect == b->Rect)
            continue;
        if (b)
            dirty += b->Rect;
        if (a)
            dirty += a->Rect;
    }
    if (!dirty.isEmpty())
        FLabel->update(dirty);
}

// Where QLabel's plain text goes: one line at the top left of its rectangle,
// placed as QPainter::drawText places it.
void TWeightLabel::Layout()
{
    const QString text = FLabel->text();
    if (FLaidOutValid && text == FLaidOut)
        return;
    FLaidOut = text;
    FLaidOutValid = true;
    FGlyphs.clear();
    if (text.isEmpty())
        return;
    // A noisy reading comes back to the same few texts: each is shaped once.
    if (const auto known = FLayouts.constFind(text); known != FLayouts.cend()) {
        FGlyphs = *known;
        return;
    }
    QTextLayout layout(text, FLabel->font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, qCeil(QFontMetricsF(FLabel->font()).leading())));
    layout.endLayout();
    const QPointF at = FLabel->rect().topLeft();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            FGlyphs.push_back({run.rawFont(), glyphs[i], at + positions[i]});
    }
    if (FLayouts.size() >= LayoutsMax)
        FLayouts.clear();
    FLayouts.insert(text, FGlyphs);
}

QRgb TWeightLabel::TextColour() const
{
    // palette() carries the colour group of the label's state.
    return FLabel->palette().brush(FLabel->foregroundRole()).color().rgba();
}

const TWeightLabel::TPicture& TWeightLabel::PictureOf(const TPlaced& glyph, QRgb colour)
{
    const QPointF fraction = Fraction(glyph.Origin);
    for (const auto& p : FCache) {
        if (p->Glyph == glyph.Glyph && p->Colour == colour && p->Fraction == fraction && p->Font == glyph.Font)
            return *p;
    }
    if (FCache.size() >= CacheMax)
        FCache.clear();
    auto picture = std::make_unique<TPicture>();
    picture->Font = glyph.Font;
    picture->Glyph = glyph.Glyph;
    picture->Fraction = fraction;
    picture->Colour = colour;
    // The outline's box with a pixel to spare: anti-aliasing reaches into
    // the pixels an edge crosses.
    const QRectF ink = glyph.Font.pathForGlyph(glyph.Glyph).boundingRect().translated(fraction);
    const QRect box(QPoint(qFloor(ink.left()) - 1, qFloor(ink.top()) - 1),
                    QPoint(qCeil(ink.right()) + 1, qCeil(ink.bottom()) + 1));
    picture->Offset = box.topLeft();
    picture->Image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture->Image.fill(Qt::transparent);
    if (!ink.isEmpty()) {
        QPainter p(&picture->Image);
        p.setPen(QColor::fromRgba(colour));
        QGlyphRun run;
        run.setRawFont(glyph.Font);
        run.setGlyphIndexes({glyph.Glyph});
        run.setPositions({QPointF(0, 0)});
        p.drawGlyphRun(fraction - QPointF(box.topLeft()), run);
    }
    FCache.push_back(std::move(picture));
    return *FCache.back();
}

std::vector<TWeightLabel::TShown> TWeightLabel::Shown(QRgb colour)
{
    std::vector<TShown> shown;
    shown.reserve(FGlyphs.size());
    for (const TPlaced& glyph : FGlyphs) {
        const TPicture& picture = PictureOf(glyph, colour);
        const QPoint whole(qFloor(glyph.Origin.x() + 1.0 / 128), qFloor(glyph.Origin.y() + 1.0 / 128));
        shown.push_back({&picture, QRect(whole + picture.Offset, picture.Image.size())});
    }
    return shown;
}

void TWeightLabel::Paint(QPaintEvent* event)
{
    if (FBackground.isNull()) {
        // What the parent draws beneath the label, once: its background and
        // its own painting (a group box's frame) without the children.
        FBackground = QImage(FLabel->size(), QImage::Format_ARGB32_Premultiplied);
        FBackground.fill(Qt::transparent);
        if (QWidget* parent = FLabel->parentWidget())
            parent->render(&FBackground, QPoint(), QRegion(FLabel->geometry()), QWidget::DrawWindowBackground);
    }
    Layout();
    FShown = Shown(TextColour());
    QPainter p(FLabel);
    // Rectangle by rectangle: drawn whole and clipped, a picture of this size
    // goes to Qt's drawing threads.
    for (const QRect& r : event->region())
        p.drawImage(r.topLeft(), FBackground, r);
    for (const TShown& s : FShown) {
        if (event->region().intersects(s.Rect))
            p.drawImage(s.Rect.topLeft(), s.Picture->Image);
    }
}

void TWeightLabel::Invalidate(bool bBackground)
{
    if (bBackground)
        FBackground = QImage();
    FLaidOutValid = false;
    FLayouts.clear();
    if (FPainting)
        FLabel->update();
}

bool TWeightLabel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (watched == FLabel && FPainting) {
            Paint(static_cast<QPaintEvent*>(event));
            return true;
        }
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LanguageChange:
    case QEvent::ActivationChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::EnabledChange:
        if (watched == FLabel)
            UpdateMode();
        // The label's own palette, font or state leave what lies beneath it.
        Invalidate(watched != FLabel || event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                   event->type() == QEvent::ScreenChangeInternal);
        break;
    default:
        break;
    }
    return false;
}
