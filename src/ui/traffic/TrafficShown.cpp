#include "TrafficShown.h"

#include <QRect>
#include <QRegion>
#include <QTextLayout>
#include <QtMath>
#include <QWidget>

#include <algorithm>

bool TTrafficShown::Scroll(TRow top, bool bFollow)
{
    if (!FValid || !FFull || !bFollow || FLayout.WidthChanged())
        return false;
    const int rows = FLayout.ViewRows();
    int moved = 0;
    for (TRow t = FTop; t != top; ++moved) {
        if (moved >= rows || FLayout.StepRows(t, 1) != 0)
            return false;
    }
    if (moved == 0)
        return false;
    const int height = FLayout.RowHeight();
    // Right of the widest line, before and after, is background that stays
    // so: only the part with text is moved, and only its new rows drawn and
    // sent to the display.
    const int width = std::min(FPort.width(), std::max(FWidest, Widest(top)));
    FPort.scroll(0, -moved * height, QRect(0, TTrafficLayout::Margin, width, rows * height));
    // The margin above the rows shows the end of the top line's earlier row.
    if (top.Row > 0 || FTop.Row > 0)
        FPort.update(QRect(0, 0, FPort.width(), TTrafficLayout::Margin));
    Drawn(top, bFollow);
    return true;
}

QRect TTrafficShown::Changing(TRow top) const
{
    if (!FValid || FLayout.WidthChanged())
        return FPort.rect();
    return QRect(0, 0, std::min(FPort.width(), std::max(FWidest, Widest(top))), FPort.height());
}

bool TTrafficShown::RightOfText(const QRegion& rest, TRow top) const
{
    return FValid && !FLayout.WidthChanged() && rest.boundingRect().left() >= std::max(FWidest, Widest(top));
}

int TTrafficShown::Widest(TRow top) const
{
    qreal widest = 0;
    for (const TTrafficLayout::TVisibleLine& v : FLayout.Visible(top))
        widest = std::max(widest, v.Layout->maximumWidth());
    // A pixel of anti-aliasing past the last glyph, and the caret after it.
    constexpr int Slack = 4;
    return TTrafficLayout::Margin + qCeil(widest) + Slack;
}

void TTrafficShown::Drawn(TRow top, bool bFollow)
{
    TRow t = top;
    FWidest = Widest(top);
    FTop = top;
    FFull = bFollow && FLayout.StepRows(t, FLayout.ViewRows() - 1) == 0;
    FValid = true;
}
