// What the log view's screen shows: the top row it was drawn with, and
// whether that was a full view at the log's end. Lines that arrive while it
// follows the end then move the pixels already drawn up by their rows, and
// only the new rows are drawn.
#pragma once

#include "TrafficLayout.h"

class QRect;
class QRegion;
class QWidget;

class TTrafficShown {
public:
    using TRow = TTrafficLayout::TRow;

    TTrafficShown(QWidget& viewport, const TTrafficLayout& layout) : FPort(viewport), FLayout(layout) {}

    // The view now has top as its first row, following the end: scrolls
    // what is drawn and asks for the new rows only. False where that cannot
    // be done, and the whole view is to be drawn.
    bool Scroll(TRow top, bool bFollow);
    // What differs between the screen as drawn and as it is with top as its
    // first row lies in this part: the whole view, or left of the text's end.
    QRect Changing(TRow top) const;
    // The rest of the view is right of all text, drawn and to be drawn with
    // top: it stays background, so drawing the other part draws the whole.
    bool RightOfText(const QRegion& rest, TRow top) const;
    // The screen was drawn whole with top as its first row.
    void Drawn(TRow top, bool bFollow);
    // Nothing is known of the screen until it is drawn whole again.
    void Forget() { FValid = false; }
    bool Known() const { return FValid; }
    TRow Top() const { return FTop; }

private:
    int Widest(TRow top) const;  // where the text of the lines from top ends

    QWidget& FPort;
    const TTrafficLayout& FLayout;
    TRow FTop;
    int FWidest = 0;  // nothing is drawn right of this
    bool FFull = false;
    bool FValid = false;
};
