#include "TrafficView.h"

#include "TrafficInput.h"
#include "TrafficScrollBar.h"
#include "TrafficViewAccessible.h"
#include "TrafficWorker.h"

#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

using namespace scales;

namespace {

// New lines show at once after a pause, then at most ten times a second:
// at line rate every frame is a new screen, and drawing it is most of what
// the log costs. Within the cap they are drawn by the chunk that finds the
// last drawing old enough, in the wake-up that brought it; a timer, a little
// later than the cap, draws what the last chunk of a burst left.
constexpr int RefreshMs = 100;
constexpr int LateRefreshMs = RefreshMs + RefreshMs / 2;
constexpr int BarRefreshMs = 1000;

}  // namespace

TTrafficView::TTrafficView(QWidget* parent)
    : QAbstractScrollArea(parent), FLayout(*this, FStore, [this](std::uint64_t line) { return LineText(line); }),
      FShown(*viewport(), FLayout), FDialogs(CreateStdDialogs(this))
{
    TTrafficViewAccessible::Install();

    FBar = new TTrafficScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(FBar);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent fills what it draws on; nothing beneath needs drawing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    FRefresh.setSingleShot(true);
    connect(&FRefresh, &QTimer::timeout, this, [this] { Refresh(); });
    FBarRefresh.setSingleShot(true);
    FBarRefresh.setInterval(BarRefreshMs);
    connect(&FBarRefresh, &QTimer::timeout, this, [this] { UpdateScrollBar(); });

    FInput = new TTrafficInput(*this);
    FWorker = std::make_unique<TTrafficWorker>(*this);
    UpdateScrollBar();
}

// The worker thread is joined while the view is whole.
TTrafficView::~TTrafficView()
{
    FWorker.reset();
}

void TTrafficView::SetDialogs(std::shared_ptr<IDialogs> dialogs)
{
    FDialogs = std::move(dialogs);
}

// ---- feeding ----

void TTrafficView::AppendChunk(const std::uint8_t* bytes, std::size_t length, bool bHex, TLogClock::time_point at)
{
    FStore.Append(bytes, length, bHex, at);
    Appended();
}

void TTrafficView::AppendLine(const QString& text, TLogClock::time_point at)
{
    FStore.AppendLine(text.toStdU16String(), at);
    Appended();
}

void TTrafficView::AppendSent(const std::uint8_t* bytes, std::size_t length, TLogClock::time_point at)
{
    if (!bSentShown || length == 0)
        return;
    QString line = QStringLiteral("\u2192");
    for (std::size_t i = 0; i < length; ++i)
        line += QStringLiteral(" %1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    AppendLine(line, at);
}

// Only the logical state moves at once; the screen follows in Refresh.
void TTrafficView::Appended()
{
    if (!FSinceRefresh.isValid() || FSinceRefresh.elapsed() >= RefreshMs)
        Refresh();
    else if (!FRefresh.isActive())
        FRefresh.start(LateRefreshMs);
}

// Drawing what arrived is most of the log's cost at line rate; the scroll
// bar, whose thumb barely moves on a long log, is redrawn less often, by a
// refresh when it can.
void TTrafficView::Refresh()
{
    FRefresh.stop();
    FSinceRefresh.start();
    if (!FSinceBar.isValid() || FSinceBar.elapsed() >= BarRefreshMs)
        UpdateScrollBar();
    else if (!FBarRefresh.isActive())
        FBarRefresh.start();
    // At the line rate a screen's worth comes between two refreshes, and the
    // view is drawn anew: only as far right as its text reaches.
    if (!FShown.Scroll(Top(), FFollow))
        viewport()->update(FShown.Changing(Top()));
    TTrafficViewAccessible::VisibleDataChanged(this);
}

void TTrafficView::Relayout()
{
    FLayout.Invalidate();
    FPictures.Clear();
    FShown.Forget();
}

void TTrafficView::Clear()
{
    FStore.Clear();
    Relayout();
    FTop = {};
    FFollow = true;
    FAnchor = FCursor = {};
    SelectionChanged();
    UpdateScrollBar();
    Refresh();
}

// ---- reading ----

QString TTrafficView::LineText(std::uint64_t index) const
{
    TLogLine line;
    if (!FStore.Line(index, line))
        return {};
    return QString::fromStdU16String(line.Shown(FStamps));
}

QString TTrafficView::Text() const
{
    QString text;
    for (std::uint64_t i = 0; i < FStore.LineCount(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += LineText(i);
    }
    return text;
}

QStringList TTrafficView::VisibleLines() const
{
    QStringList lines;
    for (const TVisibleLine& v : InSight())
        lines << v.Layout->text();
    return lines;
}

TLogPos TTrafficView::LineEnd(std::uint64_t line) const
{
    return {line, std::size_t(LineText(line).size())};
}

TLogPos TTrafficView::EndPos() const
{
    return FStore.LineCount() ? LineEnd(FStore.LineCount() - 1) : TLogPos{};
}

// ---- selection ----

TLogRange TTrafficView::Selection() const
{
    return {std::min(FAnchor, FCursor), std::max(FAnchor, FCursor)};
}

void TTrafficView::SetSelection(TLogPos anchor, TLogPos cursor)
{
    FAnchor = anchor;
    FCursor = cursor;
    SelectionChanged();
}

void TTrafficView::ClearSelection()
{
    FAnchor = FCursor;
    SelectionChanged();
}

void TTrafficView::MoveCursor(TLogPos pos, bool bExtend)
{
    FCursor = pos;
    if (!bExtend)
        FAnchor = pos;
    SelectionChanged();
}

void TTrafficView::SelectAll()
{
    if (FStore.LineCount() == 0)
        return;
    FAnchor = {};
    FCursor = EndPos();
    SelectionChanged();
}

QString TTrafficView::SelectedText() const
{
    return SelectedText(std::string::npos).value_or(QString());
}

std::optional<QString> TTrafficView::SelectedText(std::size_t limit) const
{
    if (!HasSelection())
        return QString();
    const TLogRange r = Selection();
    std::string utf8;
    const TLogWork work = FStore.Snapshot().WriteText(r.From, r.To, FStamps, [&](std::string_view s) {
        if (utf8.size() + s.size() > limit)
            return false;
        utf8.append(s);
        return true;
    });
    if (work != TLogWork::Done)
        return std::nullopt;
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void TTrafficView::SelectionChanged()
{
    FInput->SelectionChanged();
    viewport()->update();
    TTrafficViewAccessible::SelectionChanged(this);
}

void TTrafficView::SetTimeStampsShown(bool bShown)
{
    if (FStamps == bShown)
        return;
    FStamps = bShown;
    FInput->StampsShown(bShown);
    Relayout();
    // Columns mean other characters now.
    FCursor.Column = 0;
    FAnchor = FCursor;
    SelectionChanged();
    Refresh();
}

// ---- scrolling ----

TTrafficView::TRow TTrafficView::Top() const
{
    if (FFollow)
        return FLayout.EndTop();
    const TRow end = FLayout.EndTop();
    if (FTop >= end)
        return end;
    return {FTop.Line, std::min(FTop.Row, FLayout.RowsOf(FTop.Line) - 1)};
}

std::uint64_t TTrafficView::TopLine() const
{
    return Top().Line;
}

void TTrafficView::SetTop(TRow top)
{
    const TRow end = FLayout.EndTop();
    FFollow = top >= end;
    FTop = FFollow ? end : top;
    UpdateScrollBar();
    viewport()->update();
}

void TTrafficView::ScrollToLine(std::uint64_t line)
{
    SetTop({std::min(line, FStore.LineCount() ? FStore.LineCount() - 1 : 0), 0});
}

void TTrafficView::ScrollToEnd()
{
    SetTop(FLayout.EndTop());
}

void TTrafficView::ScrollRows(int rows)
{
    TRow t = Top();
    FLayout.StepRows(t, rows);
    SetTop(t);
}

void TTrafficView::EnsureVisible(TLogPos pos)
{
    const TRow row = FLayout.RowOf(pos);
    const TRow top = Top();
    if (row < top) {
        SetTop(row);
        return;
    }
    // The top that shows the row on the last full row of the view.
    TRow t = row;
    FLayout.StepRows(t, 1 - FLayout.ViewRows());
    if (t > top)
        SetTop(t);
}

void TTrafficView::UpdateScrollBar()
{
    FSinceBar.start();
    const TTrafficLayout::TBarScale scale = FLayout.BarScale();
    const int last = int(scale.Last / scale.Scale);
    FScrollBarBusy = true;
    FBar->SetScale(last, int(std::max<std::uint64_t>(1, std::uint64_t(FLayout.ViewRows()) / scale.Scale)),
                   FFollow ? last : int(std::min(Top().Line, scale.Last) / scale.Scale));
    horizontalScrollBar()->setRange(0, 0);
    FScrollBarBusy = false;
}

void TTrafficView::scrollContentsBy(int, int)
{
    if (FScrollBarBusy)
        return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        ScrollToEnd();
        return;
    }
    SetTop({std::uint64_t(bar->value()) * FLayout.BarScale().Scale, 0});
}

// ---- drawing and events ----

void TTrafficView::paintEvent(QPaintEvent* event)
{
    if (FLayout.WidthChanged())
        Relayout();
    // A part is drawn as the rest of the screen shows it, which may be a few
    // lines behind the log; the whole at the present.
    const QRegion& area = event->region();
    const QRegion rest = viewport()->visibleRegion().subtracted(area);
    const bool bWhole = rest.isEmpty() || FShown.RightOfText(rest, Top());
    const TRow top = bWhole || !FShown.Known() ? Top() : FShown.Top();
    if (FLayout.IsFull())
        FLayout.Trim(top.Line);
    if (bWhole)
        FShown.Drawn(top, FFollow);
    QPainter painter(viewport());
    const QBrush background = palette().brush(viewport()->backgroundRole());
    painter.fillRect(area.boundingRect(), background);
    painter.setPen(palette().color(QPalette::Text));
    const int height = FLayout.RowHeight();
    const TLogRange sel = Selection();
    const bool bCaret = hasFocus();
    for (const TVisibleLine& v : FLayout.Visible(top)) {
        if (!area.intersects(QRect(0, v.Y, viewport()->width(), std::max(1, v.Layout->lineCount()) * height)))
            continue;
        QList<QTextLayout::FormatRange> ranges;
        if (HasSelection() && v.Line >= sel.From.Line && v.Line <= sel.To.Line) {
            const int size = int(v.Layout->text().size());
            const int from = v.Line == sel.From.Line ? TTrafficLayout::ColumnAt(*v.Layout, sel.From.Column).Column : 0;
            const int to = v.Line == sel.To.Line ? TTrafficLayout::ColumnAt(*v.Layout, sel.To.Column).Column : size;
            QTextLayout::FormatRange r;
            r.start = from;
            r.length = to - from;
            r.format.setBackground(palette().brush(QPalette::Highlight));
            r.format.setForeground(palette().brush(QPalette::HighlightedText));
            if (r.length > 0)
                ranges << r;
        }
        const QPointF at(TTrafficLayout::Margin, v.Y);
        if (ranges.isEmpty() && !(bCaret && v.Line == FCursor.Line)) {
            FPictures.Draw(painter, v.Layout, at, v.Layout->lineCount(), height, *viewport(), background);
            continue;
        }
        v.Layout->draw(&painter, at, ranges);
        if (bCaret && v.Line == FCursor.Line)
            v.Layout->drawCursor(&painter, at, TTrafficLayout::ColumnAt(*v.Layout, FCursor.Column).Column);
    }
}

void TTrafficView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (FLayout.WidthChanged())
        Relayout();
    UpdateScrollBar();
}

void TTrafficView::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        FInput->Retranslate();
        break;
    case QEvent::PaletteChange:
        FPictures.Clear();
        viewport()->update();
        break;
    case QEvent::FontChange:
        Relayout();
        UpdateScrollBar();
        viewport()->update();
        break;
    default:
        break;
    }
    QAbstractScrollArea::changeEvent(event);
}

void TTrafficView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TTrafficView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QMenu* TTrafficView::CreateContextMenu(QWidget* parent)
{
    return FInput->CreateContextMenu(parent);
}

void TTrafficView::Copy()
{
    if (HasSelection() && !IsBusy())
        FWorker->Copy(Selection());
}
