/*
 * Paints a trend chart's readings straight into the chart's plot area as a single graphics item.
 * SetPoints stores the line and the per-status mark positions in axis units. paint maps them to
 * pixels from the axes' current ranges and the tracked plot area. It draws the line as segments
 * and one-pixel bars, then blits a prebuilt pixmap per mark. The constructor renders one mark
 * pixmap per status colour and hooks the chart's plot-area and axis signals so that geometry and
 * repaints follow them.
 */
#include "TrendCurve.h"

#include <QChart>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using scales::StatusClassCount;

namespace {

// Walks the item tree recursively and turns on device-coordinate caching for every item except the
// live curve, its subtree and text items; items already cached are left alone.
void CacheStaticItems(QGraphicsItem* item, const QGraphicsItem* live)
{
    for (QGraphicsItem* child : item->childItems()) {
        if (child == live)
            continue;
        // Axis labels drawn from a cache go missing (Qt 6.4): they stay as they are.
        if (child->cacheMode() != QGraphicsItem::DeviceCoordinateCache && !dynamic_cast<QGraphicsTextItem*>(child))
            child->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        CacheStaticItems(child, live);
    }
}

}  // namespace

TTrendCurve::TTrendCurve(QChart* chart, const QValueAxis* axisX, const QValueAxis* axisY)
    : QGraphicsItem(chart), FChart(chart), FAxisX(axisX), FAxisY(axisY)
{
    // Above the plot area's background and grid, below nothing else there.
    setZValue(10);
    // One pixmap per status is built once, so paint only blits.
    for (int c = 0; c < StatusClassCount; ++c)
        FMarkImages[std::size_t(c)] = Mark(Colours()[std::size_t(c)]);
    FArea = chart->plotArea();
    // prepareGeometryChange comes before FArea, which boundingRect returns, is changed, as the
    // scene requires before an item's bounds move.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF& area) {
        prepareGeometryChange();
        FArea = area;
    });
    // A new scale moves every point.
    const auto rescaled = [this] { update(); };
    QObject::connect(axisX, &QValueAxis::rangeChanged, chart, rescaled);
    QObject::connect(axisY, &QValueAxis::rangeChanged, chart, rescaled);
}

const std::array<QColor, StatusClassCount>& TTrendCurve::Colours()
{
    // Stable readings green; each other status a colour of its own.
    static const std::array<QColor, StatusClassCount> colours{
        QColor(0x1b, 0x87, 0x3f),  // S
        QColor(0xe6, 0x7e, 0x00),  // U
        QColor(0xd6, 0x27, 0x28),  // O
        QColor(0x1f, 0x5f, 0xbf),  // I
        QColor(0x8e, 0x44, 0xad),  // C
        QColor(0x8c, 0x56, 0x4b),  // D
        QColor(0x20, 0x20, 0x20),  // any other
    };
    return colours;
}

QPixmap TTrendCurve::Mark(const QColor& colour)
{
    QPixmap pixmap(MarkSize, MarkSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Inset half a pixel and one pixel smaller, so the antialiased edge stays inside the pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, MarkSize - 1, MarkSize - 1));
    return pixmap;
}

void TTrendCurve::SetPoints(const QList<QPointF>& line, const std::array<QList<QPointF>, StatusClassCount>& marks)
{
    // The points are only stored; drawing waits for the repaint that update() schedules.
    FLine = line;
    FMarks = marks;
    update();
}

void TTrendCurve::CacheChartItems()
{
    CacheStaticItems(FChart, this);
}

QRectF TTrendCurve::boundingRect() const
{
    // The bounds are the plot area, which paint also clips to.
    return FArea;
}

void TTrendCurve::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double xSpan = FAxisX->max() - FAxisX->min();
    const double ySpan = FAxisY->max() - FAxisY->min();
    // An empty area or a zero or negative axis span draws nothing, since the spans are divided by
    // below.
    if (FArea.isEmpty() || xSpan <= 0 || ySpan <= 0)
        return;
    // Pixel = offset + value × scale, with y negated because pixel y grows downward. E.g. an area
    // 200 px high with y from 0 to 50 gives sy = −4 and oy = bottom, so 0 sits on the bottom edge
    // and 50 at the top.
    const double sx = FArea.width() / xSpan;
    const double sy = -FArea.height() / ySpan;
    const double ox = FArea.left() - FAxisX->min() * sx;
    const double oy = FArea.bottom() - FAxisY->min() * sy;

    painter->save();
    painter->setClipRect(FArea);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Dense columns give long steps up and down within a column's width:
    // filled as one-pixel bars, which costs a fraction of stroking them; the
    // rest as lines.
    const QColor lineColour(0x9a, 0x9a, 0x9a);
    QPen pen(lineColour);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter->setPen(pen);
    FScratch.clear();
    FBars.clear();
    QPointF previous;
    bool bPrevious = false;  // false after a gap: nothing joins across it
    for (qsizetype i = 0; i < FLine.size(); ++i) {
        if (std::isnan(FLine[i].y())) {
            bPrevious = false;
            continue;
        }
        const QPointF p(ox + FLine[i].x() * sx, oy + FLine[i].y() * sy);
        if (bPrevious) {
            // A step at most BarWidth across and at least 2 high becomes a bar at the earlier x
            // plus a horizontal segment at the new y. E.g. (100,50)→(102,80) gives a bar at x 100,
            // y 50..80, 31 high, and a line (100,80)–(102,80).
            if (std::abs(p.x() - previous.x()) <= BarWidth && std::abs(p.y() - previous.y()) >= 2) {
                const int top = qRound(std::min(p.y(), previous.y()));
                const int bottom = qRound(std::max(p.y(), previous.y()));
                FBars.append(QRect(qRound(previous.x()), top, 1, bottom - top + 1));
                FScratch.append(QPointF(previous.x(), p.y()));
            } else {
                FScratch.append(previous);
            }
            FScratch.append(p);
        }
        previous = p;
        bPrevious = true;
    }
    // Points are always appended in pairs, so FScratch holds whole segments.
    painter->drawLines(FScratch.constData(), int(FScratch.size() / 2));
    painter->setPen(Qt::NoPen);
    painter->setBrush(lineColour);
    painter->drawRects(FBars.constData(), int(FBars.size()));

    // Marks are centred by shifting half their size and are rounded to whole pixels; later status
    // classes are drawn over earlier ones at the same place.
    const double half = MarkSize / 2.0;
    for (int c = 0; c < StatusClassCount; ++c) {
        const QPixmap& mark = FMarkImages[std::size_t(c)];
        for (const QPointF& p : FMarks[std::size_t(c)])
            painter->drawPixmap(QPoint(qRound(ox + p.x() * sx - half), qRound(oy + p.y() * sy - half)), mark);
    }
    painter->restore();
}
