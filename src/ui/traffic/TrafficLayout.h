// Where the log's lines fall in the view. Each line is laid out at the view's
// width into rows, only once it is drawn or scrolled over, and kept in a
// bounded cache; a line never changes once it is in the log. Scrolling and
// the cursor move in rows through StepRows.
#pragma once

#include "LogStore.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QTextLine>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QAbstractScrollArea;
class QTextLayout;

class TTrafficLayout {
public:
    static constexpr int Margin = 4;  // as a plain text edit's document margin

    // A screen row: a line and one of the rows it wraps into.
    struct TRow {
        std::uint64_t Line = 0;
        int Row = 0;
        auto operator<=>(const TRow&) const = default;
    };
    struct TVisibleLine {
        std::uint64_t Line;
        int Y;  // top, in viewport pixels
        std::shared_ptr<QTextLayout> Layout;  // shared by the lines of its text
    };
    // A column's place in a laid-out line: the column within the line's
    // text, and the row holding it (invalid where the layout has no rows).
    struct TColumnAt {
        int Column;
        QTextLine Row;
    };
    // How the scroll bar counts: past the range of an int, in steps of
    // several lines.
    struct TBarScale {
        std::uint64_t Last;   // the last top line
        std::uint64_t Scale;  // lines per step
    };
    using TLineText = std::function<QString(std::uint64_t line)>;

    // Lays out text(line) with view's font on its viewport.
    TTrafficLayout(const QAbstractScrollArea& view, const scales::TLogStore& store, TLineText text);

    int RowHeight() const;
    int ViewRows() const;
    int TextWidth() const;
    TBarScale BarScale() const;

    // Every line is laid out again, at the present width.
    void Invalidate();
    bool WidthChanged() const { return FWidth != TextWidth(); }
    bool IsFull() const;
    // Frees the layouts of the lines far from top.
    void Trim(std::uint64_t top);

    QTextLayout& Of(std::uint64_t line) const { return *SharedOf(line); }
    const std::shared_ptr<QTextLayout>& SharedOf(std::uint64_t line) const;
    int RowsOf(std::uint64_t line) const;
    static TColumnAt ColumnAt(const QTextLayout& layout, std::size_t column);

    // The top row that shows the log's end on the view's last full row.
    TRow EndTop() const;
    // Moves t by rows screen rows; what is left over where the log ends.
    int StepRows(TRow& t, int rows) const;
    // The row that shows pos; the end's top past the last line.
    TRow RowOf(scales::TLogPos pos) const;
    // The lines in sight with top as the view's first row.
    std::vector<TVisibleLine> Visible(TRow top) const;
    scales::TLogPos PosAt(TRow top, QPoint point) const;
    // pos rows screen rows further at the same x; the log's start or the
    // last row's end where it runs out.
    scales::TLogPos MoveVertically(scales::TLogPos pos, int rows) const;

private:
    const QAbstractScrollArea& FView;
    const scales::TLogStore& FStore;
    TLineText FText;
    int FWidth = -1;  // laid out at
    mutable std::unordered_map<std::uint64_t, std::shared_ptr<QTextLayout>> FLayouts;
    mutable QHash<QString, std::shared_ptr<QTextLayout>> FLayoutsByText;
};
