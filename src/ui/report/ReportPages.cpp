#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using TSlice = TReportPages::TSlice;

// A place the document may be cut, and for a cut inside a table the
// table's heading rows, drawn again above what follows it.
struct TCut {
    qreal Y = 0;
    std::optional<TSlice> Head;
};

// One thing of the root frame's flow, by what it draws: a block's first and
// last text line, a table's first and last row of text.
struct TUnit {
    qreal Top = 0;
    qreal Bottom = 0;
    bool bTable = false;
    bool bHeading = false;  // stays with what follows it
};

TSlice BlockText(const QTextDocument& doc, const QTextBlock& block)
{
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    return {rect.top(), rect.bottom()};
}

// The rows of a table by the text in them, each from its highest cell's top
// to its lowest cell's foot. The borders and padding lie in the gaps, alike
// above and below a row's text, so a gap's middle is the line between rows.
std::vector<TSlice> TableRows(const QTextDocument& doc, const QTextTable& table)
{
    std::vector<TSlice> rows(std::size_t(table.rows()),
                             {std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest()});
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            TSlice& row = rows[std::size_t(r)];
            row.Top = std::min(row.Top, BlockText(doc, cell.firstCursorPosition().block()).Top);
            // A cell over several rows ends with the last of them.
            TSlice& last = rows[std::size_t(r + cell.rowSpan() - 1)];
            last.Bottom = std::max(last.Bottom, BlockText(doc, cell.lastCursorPosition().block()).Bottom);
        }
    return rows;
}

// Whether a row is spanned by a cell from one above it: no cut before it.
bool Spanned(const QTextTable& table, int row)
{
    for (int c = 0; c < table.columns(); ++c)
        if (table.cellAt(row, c).row() < row)
            return true;
    return false;
}

// A block that shows nothing, as the one Qt keeps after each table: it is
// laid out beside the table's last row, not below it, and is no place to cut.
bool Blank(const QTextBlock& block)
{
    const QString text = block.text();
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }) || block.layout()->lineCount() == 0;
}

// Between two things of the flow: below a block's last line, above a
// block's first line, else in the middle of the gap between two tables.
qreal Between(const TUnit& above, const TUnit& below)
{
    if (!above.bTable && below.bTable)
        return above.Bottom;
    if (above.bTable && !below.bTable)
        return below.Top;
    return (above.Bottom + below.Top) / 2;
}

std::vector<TCut> Cuts(const QTextDocument& doc)
{
    std::vector<TCut> cuts;
    std::optional<TUnit> previous;
    const auto next = [&](const TUnit& unit) {
        if (previous && !previous->bHeading)
            cuts.push_back({Between(*previous, unit), std::nullopt});
        previous = unit;
    };
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame())) {
            const std::vector<TSlice> rows = TableRows(doc, *table);
            if (rows.empty())
                continue;
            const qreal top = rows.front().Top;
            const std::optional<TUnit> above = previous;
            next({top, rows.back().Bottom, true, false});
            const int heads = std::min(table->format().headerRowCount(), table->rows() - 1);
            std::optional<TSlice> head;
            for (int r = 1; r < table->rows(); ++r) {
                const qreal line = (rows[std::size_t(r - 1)].Bottom + rows[std::size_t(r)].Top) / 2;
                if (r == heads && heads > 0) {
                    // Above the first row's text as much as lies below a
                    // row's: its padding, its border and the table's.
                    const qreal gap = rows[std::size_t(r)].Top - rows[std::size_t(r - 1)].Bottom;
                    head = TSlice{std::max(top - gap, above ? above->Bottom : 0.0), line};
                }
                if (r > heads && !Spanned(*table, r))
                    cuts.push_back({line, head});
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid() || Blank(block))
            continue;
        const QTextLayout& layout = *block.layout();
        const qreal origin = BlockText(doc, block).Top - layout.boundingRect().top();
        const QTextLine first = layout.lineAt(0);
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        const bool bHeading = block.blockFormat().headingLevel() > 0;
        next({origin + first.y(), origin + last.y() + last.height(), false, bHeading});
        if (!bHeading)
            for (int i = 1; i < layout.lineCount(); ++i)
                cuts.push_back({origin + layout.lineAt(i).y(), std::nullopt});
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const TCut& a, const TCut& b) { return a.Y < b.Y; });
    return cuts;
}

}  // namespace

QList<TReportPages::TPage> TReportPages::Cut(const QTextDocument& doc, qreal height)
{
    // The whole layout first: laid out lazily, a block's place may still
    // move while the rest is not.
    const qreal end = doc.documentLayout()->documentSize().height();
    const std::vector<TCut> cuts = Cuts(doc);
    QList<TPage> pages;
    qreal top = 0;
    std::optional<TSlice> head;
    for (;;) {
        if (head && head->Height() >= height / 2)
            head.reset();  // a heading that would crowd out the rows
        const qreal room = height - (head ? head->Height() : 0);
        if (end - top <= room) {
            pages.push_back({head, {top, std::max(end, top)}});
            return pages;
        }
        // The last cut that fits; none for something taller than a page,
        // which is then cut where the page ends.
        const auto fits = std::upper_bound(cuts.begin(), cuts.end(), top + room,
                                           [](qreal y, const TCut& c) { return y < c.Y; });
        TCut cut{top + room, std::nullopt};
        if (fits != cuts.begin() && std::prev(fits)->Y > top)
            cut = *std::prev(fits);
        pages.push_back({head, {top, cut.Y}});
        top = cut.Y;
        head = cut.Head;
    }
}

void TReportPages::Paint(const QTextDocument& doc, const TPage& page, QPainter& painter, qreal width)
{
    qreal y = 0;
    const auto draw = [&](const TSlice& slice) {
        painter.save();
        painter.translate(0, y - slice.Top);
        painter.setClipRect(QRectF(0, slice.Top, width, slice.Height()));
        // Qt draws a line that only touches the clip, unseen but in the
        // text layer: a cut's neighbours would be searchable on both pages.
        constexpr qreal Touch = 0.5;
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, slice.Top + Touch, width, std::max(slice.Height() - 2 * Touch, Touch));
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        y += slice.Height();
    };
    if (page.Head)
        draw(*page.Head);
    draw(page.Body);
}
