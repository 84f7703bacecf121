/*
 * Turns the traffic view's key, mouse, wheel and context-menu events into cursor, selection and
 * scroll calls on the view, and owns the view's actions. The view hands each event in, and
 * KeyPress and MousePress report whether they took it. MoveOf maps a key to a TMove, and KeyPress
 * resolves it to a new TLogPos through the view's layout. A left press starts a drag that
 * MouseMove and the FAutoScroll timer extend; the release ends it and publishes the selection. The
 * actions are added to the view so their shortcuts work without the menu, which narrows their
 * enabled state only while it is shown.
 */
#include "TrafficInput.h"

#include "TrafficTr.h"
#include "TrafficView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

using namespace scales;

namespace {

// Auto-scroll period while dragging, 20 ticks a second.
constexpr int AutoScrollMs = 50;

// The cursor moves a key can ask for; KeyPress turns each into a position.
enum class TMove { PreviousLine, NextLine, PreviousChar, NextChar, LineStart, LineEnd, LogStart, LogEnd, PageUp, PageDown };

struct TKeyMove {
    TMove Move;
    bool bExtend;  // the selection, else the cursor alone
};

// The platform's standard key for a plain move, and the one that extends the selection the same
// way.
struct TStandardMove {
    QKeySequence::StandardKey MoveKey;
    QKeySequence::StandardKey SelectKey;
    TMove Move;
};

// Tried in order, a plain move before its selecting twin, ahead of the fixed keys below.
constexpr TStandardMove StandardMoves[] = {
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, TMove::PreviousLine},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, TMove::NextLine},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, TMove::PreviousChar},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, TMove::NextChar},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, TMove::LineStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, TMove::LineEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, TMove::LogStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, TMove::LogEnd},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, TMove::PageUp},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, TMove::PageDown},
};

// Nothing for keys that are not moves, so KeyPress returns false and the view's base class gets
// them.
std::optional<TKeyMove> MoveOf(const QKeyEvent& event)
{
    for (const TStandardMove& m : StandardMoves) {
        if (event.matches(m.MoveKey))
            return TKeyMove{m.Move, false};
        if (event.matches(m.SelectKey))
            return TKeyMove{m.Move, true};
    }
    // The same keys with other modifiers held move as they always have here:
    // Shift extends, Ctrl takes Home and End to the log's ends and is
    // otherwise passed over (Ctrl+Left is a character: the log has no word
    // moves), Alt and Meta are passed over.
    const bool bShift = event.modifiers() & Qt::ShiftModifier;
    const bool bCtrl = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Up:
        return TKeyMove{TMove::PreviousLine, bShift};
    case Qt::Key_Down:
        return TKeyMove{TMove::NextLine, bShift};
    case Qt::Key_Left:
        return TKeyMove{TMove::PreviousChar, bShift};
    case Qt::Key_Right:
        return TKeyMove{TMove::NextChar, bShift};
    case Qt::Key_Home:
        // Shift and Ctrl together, as Ctrl+Shift+End, extend the selection to the log's end.
        return TKeyMove{bCtrl ? TMove::LogStart : TMove::LineStart, bShift};
    case Qt::Key_End:
        return TKeyMove{bCtrl ? TMove::LogEnd : TMove::LineEnd, bShift};
    case Qt::Key_PageUp:
        return TKeyMove{TMove::PageUp, bShift};
    case Qt::Key_PageDown:
        return TKeyMove{TMove::PageDown, bShift};
    default:
        return std::nullopt;
    }
}

}  // namespace

TTrafficInput::TTrafficInput(TTrafficView& view) : QObject(&view), FView(view)
{
    FAutoScroll.setInterval(AutoScrollMs);
    // The timer runs for the whole drag; AutoScroll returns at once while the pointer is inside
    // the viewport.
    connect(&FAutoScroll, &QTimer::timeout, this, [this] { AutoScroll(); });

    // Makes an action owned by the view; an empty key leaves it menu-only, and the shortcut
    // context lets shortcuts fire only while focus is in the view or its children.
    const auto action = [this](QAction*& a, QKeySequence key, auto slot) {
        a = new QAction(&FView);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        FView.addAction(a);
    };
    action(FActCopy, QKeySequence::Copy, [this] { FView.Copy(); });
    action(FActSelectAll, QKeySequence::SelectAll, [this] { FView.SelectAll(); });
    action(FActFind, QKeySequence::Find, [this] { FView.ShowFind(); });
    action(FActFindNext, QKeySequence::FindNext, [this] { FView.FindNext(); });
    action(FActFindPrevious, QKeySequence::FindPrevious, [this] { FView.FindPrevious(); });
    action(FActSave, QKeySequence(), [this] { FView.SaveAs(); });
    action(FActClear, QKeySequence(), [this] {
        // Clearing discards received data, so the user confirms first.
        if (FView.FDialogs->AskYesNo(&FView, TTrafficTr::tr("清空日志？已接收的数据将被丢弃。")))
            FView.Clear();
    });
    // Checkable actions pass their new state to the slot.
    action(FActStamps, QKeySequence(), [this](bool checked) { FView.SetTimeStampsShown(checked); });
    FActStamps->setCheckable(true);
    action(FActSent, QKeySequence(), [this](bool checked) { FView.SetSentShown(checked); });
    FActSent->setCheckable(true);
    FActSent->setObjectName(QStringLiteral("actShowSent"));
    // Disabled until there is a selection; SelectionChanged keeps it in step.
    FActCopy->setEnabled(false);
    Retranslate();
}

void TTrafficInput::Retranslate()
{
    FActCopy->setText(TTrafficTr::tr("复制"));
    FActSelectAll->setText(TTrafficTr::tr("全选"));
    FActFind->setText(TTrafficTr::tr("查找…"));
    FActFindNext->setText(TTrafficTr::tr("查找下一个"));
    FActFindPrevious->setText(TTrafficTr::tr("查找上一个"));
    FActSave->setText(TTrafficTr::tr("日志另存为…"));
    FActClear->setText(TTrafficTr::tr("清空日志"));
    FActStamps->setText(TTrafficTr::tr("显示时间戳"));
    FActSent->setText(TTrafficTr::tr("显示发送的帧"));
}

void TTrafficInput::SelectionChanged()
{
    FActCopy->setEnabled(FView.HasSelection());
}

void TTrafficInput::StampsShown(bool bShown)
{
    // setChecked emits toggled, not triggered, so this updates the check mark without calling
    // SetTimeStampsShown again.
    FActStamps->setChecked(bShown);
}

// ---- keys ----

bool TTrafficInput::KeyPress(QKeyEvent& event)
{
    const std::optional<TKeyMove> move = MoveOf(event);
    if (!move)
        return false;
    const TTrafficLayout& layout = FView.FLayout;
    // Moves start from the cursor; MoveCursor decides, by bExtend, whether the anchor stays.
    TLogPos p = FView.FCursor;
    switch (move->Move) {
    case TMove::PreviousLine:
        p = layout.MoveVertically(p, -1);
        break;
    case TMove::NextLine:
        p = layout.MoveVertically(p, 1);
        break;
    case TMove::PreviousChar:
        // The column may lie past the line's end, so it is clamped first: column 40 on a
        // 10-character line steps to 9, not 39. At column 0 the cursor goes to the previous line's
        // end.
        p.Column = std::min(p.Column, FView.LineEnd(p.Line).Column);
        if (p.Column > 0)
            --p.Column;
        else if (p.Line > 0)
            p = FView.LineEnd(p.Line - 1);
        break;
    case TMove::NextChar:
        // At a line's end the cursor goes to the next line's start; on the last line it stays.
        if (p.Column < FView.LineEnd(p.Line).Column)
            ++p.Column;
        else if (p.Line + 1 < FView.LineCount())
            p = {p.Line + 1, 0};
        break;
    case TMove::LineStart:
        p = {p.Line, 0};
        break;
    case TMove::LineEnd:
        p = FView.LineEnd(p.Line);
        break;
    case TMove::LogStart:
        p = {};
        break;
    case TMove::LogEnd:
        p = FView.EndPos();
        break;
    case TMove::PageUp:
    case TMove::PageDown: {
        // A page is one row less than the view holds, leaving a row of context, and at least one
        // row: 30 rows in view page by 29.
        const int rows = std::max(1, layout.ViewRows() - 1) * (move->Move == TMove::PageUp ? -1 : 1);
        // View and cursor move by the same rows, and EnsureVisible is skipped so it cannot undo
        // this scroll.
        FView.ScrollRows(rows);
        FView.MoveCursor(layout.MoveVertically(p, rows), move->bExtend);
        return true;
    }
    }
    FView.MoveCursor(p, move->bExtend);
    FView.EnsureVisible(p);
    return true;
}

// ---- mouse and wheel ----

bool TTrafficInput::MousePress(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    // Focus goes to the view so keys reach it after a click.
    FView.setFocus(Qt::MouseFocusReason);
    // Shift+click extends from the anchor instead of starting a new selection.
    FView.MoveCursor(FView.PosAt(event.position().toPoint()), event.modifiers() & Qt::ShiftModifier);
    FDragging = true;
    // Kept for the AutoScroll ticks, which have no event of their own.
    FDragPoint = event.position().toPoint();
    FAutoScroll.start();
    return true;
}

void TTrafficInput::MouseMove(QMouseEvent& event)
{
    // Moves without a held left press are ignored: hovering never selects.
    if (!FDragging)
        return;
    FDragPoint = event.position().toPoint();
    FView.MoveCursor(FView.PosAt(FDragPoint), true);
}

void TTrafficInput::AutoScroll()
{
    // Faster the farther the pointer is out of the view.
    const int height = FView.viewport()->height();
    const int rowHeight = FView.FLayout.RowHeight();
    // One row plus one for each row height the pointer is out of view. With rows 16 high, y = -40
    // scrolls -1 - 40/16 = -3 rows; 35 pixels below the bottom scrolls 1 + 35/16 = 3.
    if (FDragPoint.y() < 0)
        FView.ScrollRows(-1 - (-FDragPoint.y()) / rowHeight);
    else if (FDragPoint.y() >= height)
        FView.ScrollRows(1 + (FDragPoint.y() - height) / rowHeight);
    else
        return;
    // The pointer's y is clamped into the viewport so the selection ends on a row in sight, at the
    // pointer's x.
    const QPoint inside(FDragPoint.x(), std::clamp(FDragPoint.y(), 0, FView.viewport()->height() - 1));
    FView.MoveCursor(FView.PosAt(inside), true);
}

void TTrafficInput::MouseRelease(QMouseEvent& event)
{
    // A release with no drag in progress, or of another button, changes nothing.
    if (event.button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    FAutoScroll.stop();
    // The X11 primary selection, for a middle-click paste elsewhere.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // SelectedText, bounded by the copy limit, may give nothing; the primary selection is then
    // left as it was.
    if (FView.HasSelection() && clipboard->supportsSelection())
        if (const auto text = FView.SelectedText(FView.FCopyLimit))
            clipboard->setText(*text, QClipboard::Selection);
}

void TTrafficInput::MouseDoubleClick(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    const TLogPos p = FView.PosAt(event.position().toPoint());
    const QString text = FView.LineText(p.Line);
    const auto isWord = [&](qsizetype i) { return i >= 0 && i < text.size() && !text[i].isSpace(); };
    // A word is a run of non-space characters around the click. In "W: 12.5 kg", a click at column
    // 4 widens from 3 to 7 and selects "12.5"; a click on a space selects the word just before it,
    // if any.
    qsizetype from = qsizetype(std::min<std::size_t>(p.Column, std::size_t(text.size())));
    qsizetype to = from;
    while (isWord(from - 1))
        --from;
    while (isWord(to))
        ++to;
    FView.SetSelection({p.Line, std::size_t(from)}, {p.Line, std::size_t(to)});
}

void TTrafficInput::Wheel(QWheelEvent& event)
{
    // Deltas are in eighths of a degree, and 120 is one notch. Smaller deltas add up: three of 50
    // give one step with 30 kept. A positive delta scrolls up.
    FWheelRest += event.angleDelta().y();
    const int steps = FWheelRest / 120;
    FWheelRest %= 120;
    if (steps)
        FView.ScrollRows(-steps * QApplication::wheelScrollLines());
    // Accepted so the wheel does not reach the parent as well.
    event.accept();
}

// ---- context menu ----

void TTrafficInput::ContextMenu(QContextMenuEvent& event)
{
    // A new menu each time, deleted once it closes; popup returns without waiting.
    QMenu* menu = CreateContextMenu(&FView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
}

QMenu* TTrafficInput::CreateContextMenu(QWidget* parent)
{
    const bool bIdle = !FView.IsBusy();
    // A log with received bytes but no lines still counts as something to save or clear.
    const bool bAny = FView.FStore.LineCount() > 0 || FView.FStore.ReceivedBytes() > 0;
    const bool bQuery = FView.FWorker->HasQuery();
    FActCopy->setEnabled(bIdle && FView.HasSelection());
    // Select All depends only on there being lines, not on the view being idle.
    FActSelectAll->setEnabled(FView.FStore.LineCount() > 0);
    FActFind->setEnabled(bIdle);
    // Find Next and Find Previous need a query the worker already holds.
    FActFindNext->setEnabled(bIdle && bQuery);
    FActFindPrevious->setEnabled(bIdle && bQuery);
    FActSave->setEnabled(bIdle && bAny);
    FActClear->setEnabled(bIdle && bAny);
    auto* menu = new QMenu(parent);
    menu->addAction(FActCopy);
    menu->addAction(FActSelectAll);
    menu->addSeparator();
    menu->addAction(FActFind);
    menu->addAction(FActFindNext);
    menu->addAction(FActFindPrevious);
    menu->addSeparator();
    menu->addAction(FActSave);
    menu->addAction(FActClear);
    menu->addSeparator();
    menu->addAction(FActStamps);
    menu->addAction(FActSent);
    // The shortcuts stay live outside the menu, whatever it disabled.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Copy alone goes back to following the selection, through SelectionChanged.
        for (QAction* a : {FActSelectAll, FActFind, FActFindNext, FActFindPrevious, FActSave, FActClear})
            a->setEnabled(true);
        SelectionChanged();
    });
    return menu;
}
