/*
 * Presents the traffic view to assistive technology as one text built from just the lines now in
 * sight. Visible() joins each in-sight line's laid-out text with newlines and records where each
 * log line starts in it. TVisible::Offset and Pos convert between log positions and offsets in
 * that text, and every text-interface method goes through them to read or set the view's selection
 * and cursor. Install registers the factory once per process, and the two static notifiers send
 * events only while accessibility is active.
 */
#include "TrafficViewAccessible.h"

#include "TrafficView.h"

#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <mutex>

using namespace scales;

namespace {

// Only a widget whose class name is TTrafficView gets this interface; for anything else the
// factory returns null and creates nothing.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TTrafficView") && object && object->isWidgetType())
        return new TTrafficViewAccessible(static_cast<TTrafficView*>(object));
    return nullptr;
}

}  // namespace

void TTrafficViewAccessible::Install()
{
    // Repeated calls, from any thread, register the factory a single time.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(Factory); });
}

void TTrafficViewAccessible::VisibleDataChanged(TTrafficView* view)
{
    // While no assistive client is active, frequent view updates cost only this check.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(view, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&event);
}

void TTrafficViewAccessible::SelectionChanged(TTrafficView* view)
{
    if (!QAccessible::isActive())
        return;
    // The range is read back through this object's own text interface, so the event carries the
    // same offsets that selection() reports; with no selection both stay 0.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    if (auto* text = iface ? iface->textInterface() : nullptr) {
        int from = 0;
        int to = 0;
        text->selection(0, &from, &to);
        QAccessibleTextSelectionEvent event(view, from, to);
        event.setCursorPosition(text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

// The EditableText role, with state() marking it read-only, presents the view as a selectable
// multi-line text field.
TTrafficViewAccessible::TTrafficViewAccessible(TTrafficView* view) : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void* TTrafficViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Hands out the text-interface base of this object and leaves every other interface type to
    // the widget base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TTrafficViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.editable = false;
    return s;
}

QString TTrafficViewAccessible::text(QAccessible::Text t) const
{
    // The Value text is the whole in-sight text, the same string that all offsets index.
    if (t == QAccessible::Value)
        return Visible().Text;
    return QAccessibleWidget::text(t);
}

void TTrafficViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only selection index 0 exists; any other index, or no selection, reports the empty range
    // 0..0.
    if (selectionIndex != 0 || !View()->HasSelection())
        return;
    const TVisible v = Visible();
    const TLogRange r = View()->Selection();
    *startOffset = v.Offset(r.From);
    *endOffset = v.Offset(r.To);
}

int TTrafficViewAccessible::selectionCount() const
{
    if (!View()->HasSelection())
        return 0;
    const TVisible v = Visible();
    const TLogRange r = View()->Selection();
    // A selection whose ends map to the same offset counts as none, e.g. both ends on lines
    // scrolled above the screen (both 0) or below it (both the text length).
    return v.Offset(r.From) < v.Offset(r.To) ? 1 : 0;
}

void TTrafficViewAccessible::addSelection(int startOffset, int endOffset)
{
    // Only one selection is kept, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void TTrafficViewAccessible::removeSelection(int)
{
    // The index is ignored: the single selection is cleared.
    View()->ClearSelection();
}

void TTrafficViewAccessible::setSelection(int, int startOffset, int endOffset)
{
    const TVisible v = Visible();
    // Pos clamps the offsets to the in-sight text, so out-of-range values select up to its ends.
    View()->SetSelection(v.Pos(startOffset), v.Pos(endOffset));
}

int TTrafficViewAccessible::cursorPosition() const
{
    // A cursor above the screen reads as 0, and one below it reads as the text's length.
    return Visible().Offset(View()->Cursor());
}

void TTrafficViewAccessible::setCursorPosition(int position)
{
    const TLogPos p = Visible().Pos(position);
    // The cursor is moved by setting a collapsed selection at that place.
    View()->SetSelection(p, p);
}

QString TTrafficViewAccessible::text(int startOffset, int endOffset) const
{
    return Visible().Text.mid(startOffset, endOffset - startOffset);
}

int TTrafficViewAccessible::characterCount() const
{
    return int(Visible().Text.size());
}

QRect TTrafficViewAccessible::characterRect(int offset) const
{
    TTrafficView* view = View();
    const TLogPos p = Visible().Pos(offset);
    // Finds the in-sight line that holds the position, asks the layout which visual row and column
    // the log column falls on, and measures from that column's cursor x to the next one's.
    for (const auto& v : view->InSight()) {
        if (v.Line != p.Line)
            continue;
        const TTrafficLayout::TColumnAt at = TTrafficLayout::ColumnAt(*v.Layout, p.Column);
        // A column that maps to no row gives an empty rect.
        if (!at.Row.isValid())
            break;
        const int x = int(at.Row.cursorToX(at.Column));
        const int next = int(at.Row.cursorToX(at.Column + 1));
        // The box is at least one pixel wide even when the next cursor x is no further right; it
        // is as tall as a layout row and is mapped from viewport to global coordinates.
        const QRect local(TTrafficLayout::Margin + x, v.Y + int(at.Row.y()), std::max(1, next - x),
                          view->FLayout.RowHeight());
        return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    // An offset on no in-sight line gives an empty rect.
    return {};
}

int TTrafficViewAccessible::offsetAtPoint(const QPoint& point) const
{
    TTrafficView* view = View();
    return Visible().Offset(view->PosAt(view->viewport()->mapFromGlobal(point)));
}

void TTrafficViewAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start is brought into view; the end index is ignored.
    View()->EnsureVisible(Visible().Pos(startIndex));
}

QString TTrafficViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

int TTrafficViewAccessible::TVisible::Offset(TLogPos p) const
{
    // A position before the first in-sight line maps to 0. One on an in-sight line maps to its
    // start plus the column, capped at the newline before the next line. One after every in-sight
    // line maps to the text end. E.g. with Starts {(10,0),(11,6)} and length 12, (10,9) gives
    // min(9,5)=5 and (11,2) gives 8.
    if (Starts.empty() || p.Line < Starts.front().first)
        return 0;
    for (std::size_t i = 0; i < Starts.size(); ++i) {
        if (Starts[i].first != p.Line)
            continue;
        const int end = i + 1 < Starts.size() ? Starts[i + 1].second - 1 : int(Text.size());
        return std::min(Starts[i].second + int(std::min<std::size_t>(p.Column, INT_MAX)), end);
    }
    return int(Text.size());
}

TLogPos TTrafficViewAccessible::TVisible::Pos(int offset) const
{
    // With no line in sight, every offset maps to the default position.
    if (Starts.empty())
        return {};
    offset = std::clamp(offset, 0, int(Text.size()));
    // upper_bound finds the first line starting after the offset, and the one before it holds the
    // offset. Because the first start is 0 and the offset is clamped to at least 0, stepping back
    // is always valid. E.g. with Starts {(10,0),(11,6)}, offset 5 (the newline) gives (10,5) and
    // offset 6 gives (11,0).
    auto it = std::upper_bound(Starts.begin(), Starts.end(), offset, [](int v, const auto& s) { return v < s.second; });
    --it;
    return {it->first, std::size_t(offset - it->second)};
}

TTrafficView* TTrafficViewAccessible::View() const
{
    return static_cast<TTrafficView*>(widget());
}

TTrafficViewAccessible::TVisible TTrafficViewAccessible::Visible() const
{
    // Rebuilt from the view's current in-sight lines on every call, so offsets hold only until the
    // view scrolls or changes. Each line after the first is preceded by one newline, which is
    // counted before its start is recorded.
    TVisible v;
    for (const auto& line : View()->InSight()) {
        if (!v.Starts.empty())
            v.Text += QLatin1Char('\n');
        v.Starts.emplace_back(line.Line, int(v.Text.size()));
        v.Text += line.Layout->text();
    }
    return v;
}
