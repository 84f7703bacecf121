#include "TrafficShown.h"

#include <QRect>
#include <QWidget>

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
    FPort.scroll(0, -moved * height, QRect(0, TTrafficLayout::Margin, FPort.width(), rows * height));
    // The margin above the rows shows the end of the top line's earlier row.
    if (top.Row > 0 || FTop.Row > 0)
        FPort.update(QRect(0, 0, FPort.width(), TTrafficLayout::Margin));
    Drawn(top, bFollow);
    return true;
}

void TTrafficShown::Drawn(TRow top, bool bFollow)
{
    TRow t = top;
    FTop = top;
    FFull = bFollow && FLayout.StepRows(t, FLayout.ViewRows() - 1) == 0;
    FValid = true;
}
