/*
 * Maps log lines to wrapped screen rows and back, laying each line out with QTextLayout at the
 * view's text width only when asked for it. Layouts are cached by line in FLayouts and by text in
 * FLayoutsByText, so identical lines share one object. Both caches are mutable so const queries
 * can fill them, and both are cleared in bulk when they grow too large. Scroll positions are TRow
 * values moved by StepRows, on which EndTop and MoveVertically build; Visible and PosAt turn a top
 * row into pixels and back. Invalidate is needed once WidthChanged reports a new width.
 */
#include "TrafficLayout.h"

#include <QAbstractScrollArea>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <climits>

using namespace scales;

namespace {

// Bound for both caches.
constexpr std::size_t LayoutCacheMax = 512;

}  // namespace

TTrafficLayout::TTrafficLayout(const QAbstractScrollArea& view, const TLogStore& store, TLineText text)
    : FView(view), FStore(store), FText(std::move(text))
{
}

int TTrafficLayout::RowHeight() const
{
    // At least 1, so the divisions by row height below never divide by zero.
    return std::max(1, FView.fontMetrics().lineSpacing());
}

int TTrafficLayout::ViewRows() const
{
    // Rows that fit below the top margin, at least one: 300 pixels with rows 16 high give (300 -
    // 4) / 16 = 18.
    return std::max(1, (FView.viewport()->height() - Margin) / RowHeight());
}

int TTrafficLayout::TextWidth() const
{
    return std::max(1, FView.viewport()->width() - 2 * Margin);
}

TTrafficLayout::TBarScale TTrafficLayout::BarScale() const
{
    const std::uint64_t lines = FStore.LineCount();
    const auto page = std::uint64_t(ViewRows());
    // The last top line that still fills the view: 100 lines and 18 rows give 82. The scale keeps
    // Last / Scale within an int: a Last of 5e9 gives a scale of 3.
    const std::uint64_t last = lines > page ? lines - page : 0;
    return {last, last / INT_MAX + 1};
}

void TTrafficLayout::Invalidate()
{
    FLayouts.clear();
    FLayoutsByText.clear();
    // Records the width laid out at, for WidthChanged.
    FWidth = TextWidth();
}

bool TTrafficLayout::IsFull() const
{
    return FLayouts.size() > LayoutCacheMax;
}

// Lines scrolled far out of sight go; those around the screen stay.
void TTrafficLayout::Trim(std::uint64_t top)
{
    const auto rows = std::uint64_t(ViewRows());
    // Keeps the lines from one page above top to two pages below it: top 1000 with 18 rows keeps
    // 982 to 1036.
    std::erase_if(FLayouts, [&](const auto& l) { return l.first + rows < top || l.first > top + 2 * rows; });
    // If more than half the bound is still kept, everything goes.
    if (FLayouts.size() > LayoutCacheMax / 2)
        FLayouts.clear();
}

// Lines of the same text share one layout: a module streaming a steady
// weight sends the same line again and again, and laying it out is much of
// what drawing new lines costs.
const std::shared_ptr<QTextLayout>& TTrafficLayout::SharedOf(std::uint64_t line) const
{
    // operator[] inserts an empty slot for a new line, so the line has an entry from here on.
    auto& slot = FLayouts[line];
    if (slot)
        return slot;
    const QString text = FText(line);
    if (const auto same = FLayoutsByText.constFind(text); same != FLayoutsByText.cend()) {
        slot = *same;
        return slot;
    }
    if (FLayoutsByText.size() >= qsizetype(LayoutCacheMax))
        FLayoutsByText.clear();  // the lines keep theirs
    slot = std::make_shared<QTextLayout>(text, FView.font(), FView.viewport());
    FLayoutsByText.insert(text, slot);
    QTextOption option;
    // Wraps at word boundaries, or inside a word longer than the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    slot->setTextOption(option);
    slot->setCacheEnabled(true);
    const int height = RowHeight();
    // FWidth is -1 before the first Invalidate; the present width is used until then.
    const qreal width = FWidth > 0 ? FWidth : TextWidth();
    slot->beginLayout();
    // Rows are created until the text runs out, each one row height below the last.
    for (int row = 0;; ++row) {
        QTextLine l = slot->createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(width);
        l.setPosition(QPointF(0, row * height));
    }
    slot->endLayout();
    return slot;
}

int TTrafficLayout::RowsOf(std::uint64_t line) const
{
    // An empty line still takes one row.
    return std::max(1, Of(line).lineCount());
}

// A position's column may lie past its line's text (the end of a longer
// line, a column from before the stamps were hidden).
TTrafficLayout::TColumnAt TTrafficLayout::ColumnAt(const QTextLayout& layout, std::size_t column)
{
    // The column is clamped to the text; the row is invalid where the layout has no rows.
    const int at = int(std::min<std::size_t>(column, std::size_t(layout.text().size())));
    return {at, layout.lineForTextPosition(at)};
}

TTrafficLayout::TRow TTrafficLayout::EndTop() const
{
    const std::uint64_t lines = FStore.LineCount();
    if (lines == 0)
        return {};
    // Walks back from the last line until one line holds the rows still needed. With 18 needed, a
    // 3-row last line and a 20-row line before it give 15 left, so the top is that line's row 5.
    // If every line fits, the top is the log's start.
    int need = ViewRows();
    for (std::uint64_t l = lines - 1;; --l) {
        const int rows = RowsOf(l);
        if (rows >= need)
            return {l, rows - need};
        need -= rows;
        if (l == 0)
            return {};
    }
}

int TTrafficLayout::StepRows(TRow& t, int rows) const
{
    const std::uint64_t lines = FStore.LineCount();
    // Nothing to move over; a layout made now for a line not yet there
    // would be kept for it once it comes.
    if (lines == 0)
        return rows;
    for (; rows > 0; --rows) {
        if (t.Row + 1 < RowsOf(t.Line))
            ++t.Row;
        else if (t.Line + 1 < lines)
            t = {t.Line + 1, 0};
        else
            break;
    }
    for (; rows < 0; ++rows) {
        if (t.Row > 0)
            --t.Row;
        else if (t.Line > 0)
            t = {t.Line - 1, RowsOf(t.Line - 1) - 1};
        else
            break;
    }
    return rows;
}

TTrafficLayout::TRow TTrafficLayout::RowOf(TLogPos pos) const
{
    if (pos.Line >= FStore.LineCount())
        return EndTop();
    const TColumnAt at = ColumnAt(Of(pos.Line), pos.Column);
    // A layout without rows puts the position on row 0.
    return {pos.Line, at.Row.isValid() ? at.Row.lineNumber() : 0};
}

std::vector<TTrafficLayout::TVisibleLine> TTrafficLayout::Visible(TRow top) const
{
    std::vector<TVisibleLine> out;
    const int height = FView.viewport()->height();
    // The top line starts above the margin by its hidden rows: row 2 with rows 16 high starts at 4
    // - 32 = -28.
    int y = Margin - top.Row * RowHeight();
    for (std::uint64_t l = top.Line; l < FStore.LineCount() && y < height; ++l) {
        const std::shared_ptr<QTextLayout>& layout = SharedOf(l);
        out.push_back({l, y, layout});
        y += std::max(1, layout->lineCount()) * RowHeight();
    }
    return out;
}

TLogPos TTrafficLayout::PosAt(TRow top, QPoint point) const
{
    const std::vector<TVisibleLine> lines = Visible(top);
    if (lines.empty())
        return {};
    const int height = RowHeight();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TVisibleLine& v = lines[i];
        const int rows = std::max(1, v.Layout->lineCount());
        // Below this line's rows with more lines in sight, the next line is tried. Below the log's
        // last line, the pointer means that line's end. Otherwise the row is clamped to the line's
        // rows, and x is taken from the margin.
        if (point.y() >= v.Y + rows * height && i + 1 < lines.size())
            continue;
        if (point.y() >= v.Y + rows * height && v.Line + 1 == FStore.LineCount())
            return {v.Line, std::size_t(v.Layout->text().size())};
        const int row = std::clamp((point.y() - v.Y) / height, 0, rows - 1);
        const QTextLine line = v.Layout->lineAt(row);
        return {v.Line, line.isValid() ? std::size_t(line.xToCursor(point.x() - Margin)) : 0};
    }
    return {};
}

TLogPos TTrafficLayout::MoveVertically(TLogPos pos, int rows) const
{
    const std::uint64_t lines = FStore.LineCount();
    if (lines == 0)
        return {};
    // A position past the end is moved onto the last line.
    pos.Line = std::min(pos.Line, lines - 1);
    const TColumnAt start = ColumnAt(Of(pos.Line), pos.Column);
    // The column's x is kept, so the cursor lands at the same x on the target row.
    const qreal x = start.Row.isValid() ? start.Row.cursorToX(start.Column) : 0;
    TRow t{pos.Line, start.Row.isValid() ? start.Row.lineNumber() : 0};
    const int left = StepRows(t, rows);
    // Running out at the start goes to the log's start; running out at the end goes to the end of
    // the last line's text.
    if (left < 0)
        return {0, 0};
    const QTextLayout& layout = Of(t.Line);
    if (left > 0)
        return {t.Line, std::size_t(layout.text().size())};
    const QTextLine line = layout.lineAt(t.Row);
    return {t.Line, line.isValid() ? std::size_t(line.xToCursor(x)) : 0};
}
