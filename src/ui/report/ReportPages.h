// The report's document cut into pages. QTextDocument's own pagination
// moves a table cell's lines that cross the page's foot onto the next page
// and leaves the rest of the row behind, borders and all; this cuts only
// where nothing is split: between text lines, between table rows, never
// after a heading or a table's heading row. A table that goes on over a cut
// has its heading rows (<thead>) drawn again at the top of the next page.
#pragma once

#include <QList>
#include <optional>

class QPainter;
class QTextDocument;

class TReportPages {
public:
    struct TSlice {
        qreal Top = 0;  // document y, Top included, Bottom not
        qreal Bottom = 0;
        qreal Height() const { return Bottom - Top; }
    };
    struct TPage {
        std::optional<TSlice> Head;  // a continued table's heading rows
        TSlice Body;
    };

    // doc laid out at its text width with no page height of its own
    // (QTextDocument::setTextWidth); pages of height, at least one.
    static QList<TPage> Cut(const QTextDocument& doc, qreal height);
    // A page drawn with its top at the painter's origin, width wide.
    static void Paint(const QTextDocument& doc, const TPage& page, QPainter& painter, qreal width);
};
