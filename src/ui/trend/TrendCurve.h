// The trend's readings drawn straight onto a QChart's plot area: the line
// and, over it, a mark per reading in its status's colour. One item that
// paints what it is given, so a redraw costs no per-point items, no path
// stroking and no per-series layout, as a chart series would.
#pragma once

#include "TrendPlot.h"

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRect>

#include <array>

class QChart;
class QValueAxis;

class TTrendCurve : public QGraphicsItem {
public:
    static constexpr int MarkSize = 7;  // pixels
    // A step of the line at most this wide is drawn as a bar, at its start.
    static constexpr double BarWidth = 3.5;  // pixels

    // Draws in chart's plot area on the scale of the two axes.
    TTrendCurve(QChart* chart, const QValueAxis* axisX, const QValueAxis* axisY);

    // Points in axis units; shown at the next paint.
    void SetPoints(const QList<QPointF>& line, const std::array<QList<QPointF>, scales::StatusClassCount>& marks);
    // The chart's own items (background, grid, axis lines) change only with
    // the scale or the size, yet this item repaints the plot area they lie in
    // at every redraw: cached, they are copied instead of drawn. Charts makes
    // items as ticks come and go, so call it after each change of points;
    // an item already cached keeps its cache.
    void CacheChartItems();
    static QPixmap Mark(const QColor& colour);
    static const std::array<QColor, scales::StatusClassCount>& Colours();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* FChart;
    const QValueAxis* FAxisX;
    const QValueAxis* FAxisY;
    QRectF FArea;
    QList<QPointF> FLine;
    std::array<QList<QPointF>, scales::StatusClassCount> FMarks;
    std::array<QPixmap, scales::StatusClassCount> FMarkImages;
    // What a paint draws, in pixels; kept to spare allocations.
    QList<QPointF> FScratch;  // line ends
    QList<QRect> FBars;
};
