#include "TrafficView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <mutex>

using namespace scales;

namespace {

constexpr int Margin = 4;          // as a plain text edit's document margin
// New lines show at once after a pause, then at most ten times a second:
// at line rate every frame is a new screen, and drawing it is most of what
// the log costs.
constexpr int FirstRefreshMs = 15;
constexpr int RefreshMs = 100;
constexpr int BarRefreshMs = 1000;
constexpr std::size_t LayoutCacheMax = 512;
constexpr int ProgressShowMs = 400;

QString ToQString(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

std::u16string ToU16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

class TStdPrompts final : public ITrafficPrompts {
public:
    std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, bool bAllowRaw) override
    {
        const QString text = TTrafficView::tr("文本，按显示的行 (*.txt)");
        const QString raw = TTrafficView::tr("原始字节 (*.bin)");
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString name = QStringLiteral("traffic-%1.txt").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
        QString selected = text;
        const QString path = QFileDialog::getSaveFileName(parent, TTrafficView::tr("日志另存为"),
                                                          QDir(folder).filePath(name),
                                                          bAllowRaw ? text + ";;" + raw : text, &selected);
        if (path.isEmpty())
            return std::nullopt;
        return TSaveTarget{path, bAllowRaw && selected == raw};
    }

    bool AskYesNo(QWidget* parent, const QString& text) override
    {
        return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

    void ShowError(QWidget* parent, const QString& text) override
    {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    }
};

}  // namespace

// ---- find dialog ----

class TFindDialog final : public QDialog {
public:
    explicit TFindDialog(TTrafficView* view) : QDialog(view), FView(view)
    {
        auto* grid = new QGridLayout(this);
        FLabel = new QLabel(this);
        FEdit = new QLineEdit(this);
        FLabel->setBuddy(FEdit);
        FHex = new QCheckBox(this);
        FCase = new QCheckBox(this);
        FStatus = new QLabel(this);
        auto* buttons = new QDialogButtonBox(this);
        FNext = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
        FPrevious = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
        FClose = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
        FNext->setDefault(true);
        grid->addWidget(FLabel, 0, 0);
        grid->addWidget(FEdit, 0, 1, 1, 2);
        grid->addWidget(FHex, 1, 1);
        grid->addWidget(FCase, 1, 2);
        grid->addWidget(FStatus, 2, 0, 1, 3);
        grid->addWidget(buttons, 3, 0, 1, 3);
        connect(FNext, &QPushButton::clicked, this, [this] { Go(false); });
        connect(FPrevious, &QPushButton::clicked, this, [this] { Go(true); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
        connect(FHex, &QCheckBox::toggled, FCase, [this](bool hex) { FCase->setEnabled(!hex); });
        connect(FEdit, &QLineEdit::textChanged, FStatus, &QLabel::clear);
        connect(view, &TTrafficView::FindDone, this, [this](bool found) {
            FStatus->setText(found ? QString() : TTrafficView::tr("未找到。"));
        });
        Retranslate();
    }

    void Start()
    {
        FStatus->clear();
        show();
        raise();
        activateWindow();
        FEdit->setFocus();
        FEdit->selectAll();
    }

    // The query as typed; nothing, with the reason shown, if it is not usable.
    std::optional<TLogQuery> Query()
    {
        TLogQuery q;
        q.bBytes = FHex->isChecked();
        q.bMatchCase = FCase->isChecked();
        if (q.bBytes) {
            auto bytes = ParseHexBytes(ToU16(FEdit->text()));
            if (!bytes) {
                FStatus->setText(TTrafficView::tr("请输入十六进制字节，例如 4F 4B。"));
                return std::nullopt;
            }
            q.Bytes = std::move(*bytes);
        } else {
            if (FEdit->text().isEmpty())
                return std::nullopt;
            q.Text = ToU16(FEdit->text());
        }
        return q;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            Retranslate();
        QDialog::changeEvent(event);
    }

private:
    void Go(bool bBackward)
    {
        if (const auto q = Query()) {
            FStatus->clear();
            FView->Find(*q, bBackward);
        }
    }

    void Retranslate()
    {
        setWindowTitle(TTrafficView::tr("查找"));
        FLabel->setText(TTrafficView::tr("查找内容："));
        FHex->setText(TTrafficView::tr("十六进制字节"));
        FCase->setText(TTrafficView::tr("区分大小写"));
        FNext->setText(TTrafficView::tr("下一个"));
        FPrevious->setText(TTrafficView::tr("上一个"));
        FClose->setText(TTrafficView::tr("关闭"));
    }

    TTrafficView* FView;
    QLabel* FLabel;
    QLineEdit* FEdit;
    QCheckBox* FHex;
    QCheckBox* FCase;
    QLabel* FStatus;
    QPushButton* FNext;
    QPushButton* FPrevious;
    QPushButton* FClose;
};

// ---- accessibility: the text interface over the lines on screen ----

class TTrafficViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TTrafficViewAccessible(TTrafficView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        s.editable = false;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Visible().Text;
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !View()->HasSelection())
            return;
        const TVisible v = Visible();
        const TLogRange r = View()->Selection();
        *startOffset = v.Offset(r.From);
        *endOffset = v.Offset(r.To);
    }

    int selectionCount() const override
    {
        if (!View()->HasSelection())
            return 0;
        const TVisible v = Visible();
        const TLogRange r = View()->Selection();
        return v.Offset(r.From) < v.Offset(r.To) ? 1 : 0;
    }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { View()->ClearSelection(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        const TVisible v = Visible();
        View()->SetSelection(v.Pos(startOffset), v.Pos(endOffset));
    }

    int cursorPosition() const override { return Visible().Offset(View()->Cursor()); }
    void setCursorPosition(int position) override
    {
        const TLogPos p = Visible().Pos(position);
        View()->SetSelection(p, p);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return Visible().Text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Visible().Text.size()); }

    QRect characterRect(int offset) const override
    {
        TTrafficView* view = View();
        const TLogPos p = Visible().Pos(offset);
        for (const auto& v : view->Layout()) {
            if (v.Line != p.Line)
                continue;
            const int column = int(std::min<std::size_t>(p.Column, std::size_t(v.Layout->text().size())));
            const QTextLine line = v.Layout->lineForTextPosition(column);
            if (!line.isValid())
                break;
            const int x = int(line.cursorToX(column));
            const int next = int(line.cursorToX(column + 1));
            const QRect local(Margin + x, v.Y + int(line.y()), std::max(1, next - x), view->RowHeight());
            return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        return {};
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        TTrafficView* view = View();
        return Visible().Offset(view->PosAt(view->viewport()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int startIndex, int) override { View()->EnsureVisible(Visible().Pos(startIndex)); }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The lines on screen as one text, and where each begins in it.
    struct TVisible {
        QString Text;
        std::vector<std::pair<std::uint64_t, int>> Starts;

        int Offset(TLogPos p) const
        {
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

        TLogPos Pos(int offset) const
        {
            if (Starts.empty())
                return {};
            offset = std::clamp(offset, 0, int(Text.size()));
            auto it = std::upper_bound(Starts.begin(), Starts.end(), offset,
                                       [](int v, const auto& s) { return v < s.second; });
            --it;
            return {it->first, std::size_t(offset - it->second)};
        }
    };

    TTrafficView* View() const { return static_cast<TTrafficView*>(widget()); }

    TVisible Visible() const
    {
        TVisible v;
        TTrafficView* view = View();
        for (const auto& line : view->Layout()) {
            if (!v.Starts.empty())
                v.Text += QLatin1Char('\n');
            v.Starts.emplace_back(line.Line, int(v.Text.size()));
            v.Text += line.Layout->text();
        }
        return v;
    }
};

namespace {

QAccessibleInterface* TrafficViewAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TTrafficView") && object && object->isWidgetType())
        return new TTrafficViewAccessible(static_cast<TTrafficView*>(object));
    return nullptr;
}

}  // namespace

// ---- view ----

TTrafficView::TTrafficView(QWidget* parent) : QAbstractScrollArea(parent), FPrompts(std::make_unique<TStdPrompts>())
{
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(TrafficViewAccessibleFactory); });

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
    FAutoScroll.setInterval(50);
    connect(&FAutoScroll, &QTimer::timeout, this, [this] { AutoScroll(); });

    const auto action = [this](QAction*& a, QKeySequence key, auto slot) {
        a = new QAction(this);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    action(FActCopy, QKeySequence::Copy, [this] { Copy(); });
    action(FActSelectAll, QKeySequence::SelectAll, [this] { SelectAll(); });
    action(FActFind, QKeySequence::Find, [this] { ShowFind(); });
    action(FActFindNext, QKeySequence::FindNext, [this] { FindNext(); });
    action(FActFindPrevious, QKeySequence::FindPrevious, [this] { FindPrevious(); });
    action(FActSave, QKeySequence(), [this] { SaveAs(); });
    action(FActClear, QKeySequence(), [this] {
        if (FPrompts->AskYesNo(this, tr("清空日志？已接收的数据将被丢弃。")))
            Clear();
    });
    action(FActStamps, QKeySequence(), [this](bool checked) { SetTimeStampsShown(checked); });
    FActStamps->setCheckable(true);
    FActCopy->setEnabled(false);
    Retranslate();
    UpdateScrollBar();
}

TTrafficView::~TTrafficView()
{
    if (FCancel)
        *FCancel = true;
    if (FWorker.joinable())
        FWorker.join();
}

void TTrafficView::SetPrompts(std::unique_ptr<ITrafficPrompts> prompts)
{
    FPrompts = std::move(prompts);
}

void TTrafficView::Retranslate()
{
    FActCopy->setText(tr("复制"));
    FActSelectAll->setText(tr("全选"));
    FActFind->setText(tr("查找…"));
    FActFindNext->setText(tr("查找下一个"));
    FActFindPrevious->setText(tr("查找上一个"));
    FActSave->setText(tr("日志另存为…"));
    FActClear->setText(tr("清空日志"));
    FActStamps->setText(tr("显示时间戳"));
}

// ---- feeding ----

void TTrafficView::AppendChunk(const std::uint8_t* bytes, std::size_t length, bool bHex, TLogClock::time_point at)
{
    FStore.Append(bytes, length, bHex, at);
    Appended();
}

void TTrafficView::AppendLine(const QString& text, TLogClock::time_point at)
{
    FStore.AppendLine(ToU16(text), at);
    Appended();
}

// Only the logical state moves at once; the screen follows in Refresh.
void TTrafficView::Appended()
{
    if (!FRefresh.isActive())
        FRefresh.start(FSinceRefresh.isValid() && FSinceRefresh.elapsed() < 2 * RefreshMs ? RefreshMs : FirstRefreshMs);
}

// Drawing what arrived is most of the log's cost at line rate; the scroll
// bar, whose thumb barely moves on a long log, is redrawn less often.
void TTrafficView::Refresh()
{
    FSinceRefresh.start();
    if (!FBarRefresh.isActive())
        FBarRefresh.start();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TTrafficView::Clear()
{
    FStore.Clear();
    InvalidateLayouts();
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
    return ToQString(line.Shown(FStamps));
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
    for (const TVisibleLine& v : Layout())
        lines << v.Layout->text();
    return lines;
}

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
    FActCopy->setEnabled(HasSelection());
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(this);
        if (auto* text = iface ? iface->textInterface() : nullptr) {
            int from = 0;
            int to = 0;
            text->selection(0, &from, &to);
            QAccessibleTextSelectionEvent event(this, from, to);
            event.setCursorPosition(text->cursorPosition());
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TTrafficView::SetTimeStampsShown(bool bShown)
{
    if (FStamps == bShown)
        return;
    FStamps = bShown;
    FActStamps->setChecked(bShown);
    InvalidateLayouts();
    // Columns mean other characters now.
    FCursor.Column = 0;
    FAnchor = FCursor;
    SelectionChanged();
    Refresh();
}

// ---- layout ----

void TTrafficView::InvalidateLayouts()
{
    FLayouts.clear();
    FLayoutsByText.clear();
    FLayoutWidth = TextWidth();
}

int TTrafficView::RowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int TTrafficView::ViewRows() const
{
    return std::max(1, (viewport()->height() - Margin) / RowHeight());
}

int TTrafficView::TextWidth() const
{
    return std::max(1, viewport()->width() - 2 * Margin);
}

// Layouts are made only for lines that are drawn or scrolled over; a line
// never changes once it is in the log. Lines of the same text share one: a
// module streaming a steady weight sends the same line again and again, and
// laying it out is much of what drawing new lines costs.
QTextLayout& TTrafficView::LayoutOf(std::uint64_t line) const
{
    auto& slot = FLayouts[line];
    if (slot)
        return *slot;
    const QString text = LineText(line);
    if (const auto same = FLayoutsByText.constFind(text); same != FLayoutsByText.cend()) {
        slot = *same;
        return *slot;
    }
    if (FLayoutsByText.size() >= qsizetype(LayoutCacheMax))
        FLayoutsByText.clear();  // the lines keep theirs
    slot = std::make_shared<QTextLayout>(text, font(), viewport());
    FLayoutsByText.insert(text, slot);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    slot->setTextOption(option);
    slot->setCacheEnabled(true);
    const int height = RowHeight();
    const qreal width = FLayoutWidth > 0 ? FLayoutWidth : TextWidth();
    slot->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine l = slot->createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(width);
        l.setPosition(QPointF(0, row * height));
    }
    slot->endLayout();
    return *slot;
}

int TTrafficView::RowsOf(std::uint64_t line) const
{
    return std::max(1, LayoutOf(line).lineCount());
}

TTrafficView::TRow TTrafficView::EndTop() const
{
    const std::uint64_t lines = FStore.LineCount();
    if (lines == 0)
        return {};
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

TTrafficView::TRow TTrafficView::Top() const
{
    if (FFollow)
        return EndTop();
    const TRow end = EndTop();
    if (FTop >= end)
        return end;
    return {FTop.Line, std::min(FTop.Row, RowsOf(FTop.Line) - 1)};
}

std::uint64_t TTrafficView::TopLine() const
{
    return Top().Line;
}

void TTrafficView::SetTop(TRow top)
{
    const TRow end = EndTop();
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
    SetTop(EndTop());
}

int TTrafficView::StepRows(TRow& t, int rows) const
{
    const std::uint64_t lines = FStore.LineCount();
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

void TTrafficView::ScrollRows(int rows)
{
    TRow t = Top();
    StepRows(t, rows);
    SetTop(t);
}

std::vector<TTrafficView::TVisibleLine> TTrafficView::Layout() const
{
    std::vector<TVisibleLine> out;
    const TRow top = Top();
    const int height = viewport()->height();
    int y = Margin - top.Row * RowHeight();
    for (std::uint64_t l = top.Line; l < FStore.LineCount() && y < height; ++l) {
        QTextLayout& layout = LayoutOf(l);
        out.push_back({l, y, &layout});
        y += std::max(1, layout.lineCount()) * RowHeight();
    }
    return out;
}

TTrafficView::TRow TTrafficView::RowOf(TLogPos pos) const
{
    if (pos.Line >= FStore.LineCount())
        return EndTop();
    QTextLayout& layout = LayoutOf(pos.Line);
    const int column = int(std::min<std::size_t>(pos.Column, std::size_t(layout.text().size())));
    const QTextLine line = layout.lineForTextPosition(column);
    return {pos.Line, line.isValid() ? line.lineNumber() : 0};
}

void TTrafficView::EnsureVisible(TLogPos pos)
{
    const TRow row = RowOf(pos);
    const TRow top = Top();
    if (row < top) {
        SetTop(row);
        return;
    }
    // The top that shows the row on the last full row of the view.
    TRow t = row;
    for (int n = ViewRows() - 1; n > 0; --n) {
        if (t.Row > 0)
            --t.Row;
        else if (t.Line > 0)
            t = {t.Line - 1, RowsOf(t.Line - 1) - 1};
        else
            break;
    }
    if (t > top)
        SetTop(t);
}

// The scroll bar counts log lines; past the range of an int it counts in
// steps of several lines.
void TTrafficView::UpdateScrollBar()
{
    const std::uint64_t lines = FStore.LineCount();
    const auto page = std::uint64_t(ViewRows());
    const std::uint64_t last = lines > page ? lines - page : 0;
    const std::uint64_t scale = last / INT_MAX + 1;
    QScrollBar* bar = verticalScrollBar();
    FScrollBarBusy = true;
    bar->setRange(0, int(last / scale));
    bar->setPageStep(int(std::max<std::uint64_t>(1, page / scale)));
    bar->setSingleStep(1);
    bar->setValue(FFollow ? bar->maximum() : int(std::min(Top().Line, last) / scale));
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
    const std::uint64_t lines = FStore.LineCount();
    const auto page = std::uint64_t(ViewRows());
    const std::uint64_t last = lines > page ? lines - page : 0;
    const std::uint64_t scale = last / INT_MAX + 1;
    SetTop({std::uint64_t(bar->value()) * scale, 0});
}

// ---- drawing ----

void TTrafficView::paintEvent(QPaintEvent* event)
{
    if (FLayoutWidth != TextWidth())
        InvalidateLayouts();
    if (FLayouts.size() > LayoutCacheMax) {
        // Lines scrolled far out of sight go; those around the screen stay.
        const std::uint64_t top = Top().Line;
        const auto rows = std::uint64_t(ViewRows());
        std::erase_if(FLayouts, [&](const auto& l) { return l.first + rows < top || l.first > top + 2 * rows; });
        if (FLayouts.size() > LayoutCacheMax / 2)
            FLayouts.clear();
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(viewport()->backgroundRole()));
    painter.setPen(palette().color(QPalette::Text));
    const int height = RowHeight();
    const TLogRange sel = Selection();
    const bool bCaret = hasFocus();
    for (const TVisibleLine& v : Layout()) {
        if (v.Y >= area.bottom() + 1 || v.Y + std::max(1, v.Layout->lineCount()) * height <= area.top())
            continue;
        QList<QTextLayout::FormatRange> ranges;
        if (HasSelection() && v.Line >= sel.From.Line && v.Line <= sel.To.Line) {
            const qsizetype size = v.Layout->text().size();
            const qsizetype from = v.Line == sel.From.Line ? qsizetype(std::min<std::size_t>(sel.From.Column, size)) : 0;
            const qsizetype to = v.Line == sel.To.Line ? qsizetype(std::min<std::size_t>(sel.To.Column, size)) : size;
            QTextLayout::FormatRange r;
            r.start = int(from);
            r.length = int(to - from);
            r.format.setBackground(palette().brush(QPalette::Highlight));
            r.format.setForeground(palette().brush(QPalette::HighlightedText));
            if (r.length > 0)
                ranges << r;
        }
        v.Layout->draw(&painter, QPointF(Margin, v.Y), ranges);
        if (bCaret && v.Line == FCursor.Line)
            v.Layout->drawCursor(&painter, QPointF(Margin, v.Y),
                                 int(std::min<std::size_t>(FCursor.Column, std::size_t(v.Layout->text().size()))));
    }
}

void TTrafficView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (FLayoutWidth != TextWidth())
        InvalidateLayouts();
    UpdateScrollBar();
}

void TTrafficView::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        Retranslate();
        break;
    case QEvent::FontChange:
        InvalidateLayouts();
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

// ---- mouse and keys ----

TLogPos TTrafficView::PosAt(QPoint point) const
{
    const std::vector<TVisibleLine> lines = Layout();
    if (lines.empty())
        return {};
    const int height = RowHeight();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TVisibleLine& v = lines[i];
        const int rows = std::max(1, v.Layout->lineCount());
        if (point.y() >= v.Y + rows * height && i + 1 < lines.size())
            continue;
        if (point.y() >= v.Y + rows * height && v.Line + 1 == FStore.LineCount())
            return LineEnd(v.Line);
        const int row = std::clamp((point.y() - v.Y) / height, 0, rows - 1);
        const QTextLine line = v.Layout->lineAt(row);
        return {v.Line, line.isValid() ? std::size_t(line.xToCursor(point.x() - Margin)) : 0};
    }
    return {};
}

TLogPos TTrafficView::LineEnd(std::uint64_t line) const
{
    return {line, std::size_t(LineText(line).size())};
}

TLogPos TTrafficView::EndPos() const
{
    return FStore.LineCount() ? LineEnd(FStore.LineCount() - 1) : TLogPos{};
}

void TTrafficView::MoveCursor(TLogPos pos, bool bExtend)
{
    FCursor = pos;
    if (!bExtend)
        FAnchor = pos;
    SelectionChanged();
}

TLogPos TTrafficView::MoveVertically(TLogPos pos, int rows) const
{
    const std::uint64_t lines = FStore.LineCount();
    if (lines == 0)
        return {};
    pos.Line = std::min(pos.Line, lines - 1);
    QTextLayout* layout = &LayoutOf(pos.Line);
    const int column = int(std::min<std::size_t>(pos.Column, std::size_t(layout->text().size())));
    const QTextLine start = layout->lineForTextPosition(column);
    const qreal x = start.isValid() ? start.cursorToX(column) : 0;
    TRow t{pos.Line, start.isValid() ? start.lineNumber() : 0};
    const int left = StepRows(t, rows);
    if (left > 0)
        return LineEnd(t.Line);
    if (left < 0)
        return {0, 0};
    layout = &LayoutOf(t.Line);
    const QTextLine line = layout->lineAt(t.Row);
    return {t.Line, line.isValid() ? std::size_t(line.xToCursor(x)) : 0};
}

void TTrafficView::keyPressEvent(QKeyEvent* event)
{
    const bool bShift = event->modifiers() & Qt::ShiftModifier;
    const bool bCtrl = event->modifiers() & Qt::ControlModifier;
    const std::uint64_t lines = FStore.LineCount();
    TLogPos p = FCursor;
    switch (event->key()) {
    case Qt::Key_Up:
        p = MoveVertically(p, -1);
        break;
    case Qt::Key_Down:
        p = MoveVertically(p, 1);
        break;
    case Qt::Key_Left:
        p.Column = std::min(p.Column, LineEnd(p.Line).Column);
        if (p.Column > 0)
            --p.Column;
        else if (p.Line > 0)
            p = LineEnd(p.Line - 1);
        break;
    case Qt::Key_Right:
        if (p.Column < LineEnd(p.Line).Column)
            ++p.Column;
        else if (p.Line + 1 < lines)
            p = {p.Line + 1, 0};
        break;
    case Qt::Key_Home:
        p = bCtrl ? TLogPos{} : TLogPos{p.Line, 0};
        break;
    case Qt::Key_End:
        p = bCtrl ? EndPos() : LineEnd(p.Line);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int rows = std::max(1, ViewRows() - 1) * (event->key() == Qt::Key_PageUp ? -1 : 1);
        ScrollRows(rows);
        MoveCursor(MoveVertically(p, rows), bShift);
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCursor(p, bShift);
    EnsureVisible(p);
}

void TTrafficView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    MoveCursor(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    FDragging = true;
    FDragPoint = event->position().toPoint();
    FAutoScroll.start();
}

void TTrafficView::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    FDragPoint = event->position().toPoint();
    MoveCursor(PosAt(FDragPoint), true);
}

void TTrafficView::AutoScroll()
{
    // Faster the farther the pointer is out of the view.
    const int height = viewport()->height();
    if (FDragPoint.y() < 0)
        ScrollRows(-1 - (-FDragPoint.y()) / RowHeight());
    else if (FDragPoint.y() >= height)
        ScrollRows(1 + (FDragPoint.y() - height) / RowHeight());
    else
        return;
    const QPoint inside(FDragPoint.x(), std::clamp(FDragPoint.y(), 0, viewport()->height() - 1));
    MoveCursor(PosAt(inside), true);
}

void TTrafficView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    FAutoScroll.stop();
    // The X11 primary selection, for a middle-click paste elsewhere.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        if (const auto text = SelectedText(FCopyLimit))
            clipboard->setText(*text, QClipboard::Selection);
}

void TTrafficView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TLogPos p = PosAt(event->position().toPoint());
    const QString text = LineText(p.Line);
    const auto isWord = [&](qsizetype i) { return i >= 0 && i < text.size() && !text[i].isSpace(); };
    qsizetype from = qsizetype(std::min<std::size_t>(p.Column, std::size_t(text.size())));
    qsizetype to = from;
    while (isWord(from - 1))
        --from;
    while (isWord(to))
        ++to;
    SetSelection({p.Line, std::size_t(from)}, {p.Line, std::size_t(to)});
}

void TTrafficView::wheelEvent(QWheelEvent* event)
{
    FWheelRest += event->angleDelta().y();
    const int steps = FWheelRest / 120;
    FWheelRest %= 120;
    if (steps)
        ScrollRows(-steps * QApplication::wheelScrollLines());
    event->accept();
}

void TTrafficView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* TTrafficView::CreateContextMenu(QWidget* parent)
{
    const bool bIdle = !FBusy;
    const bool bAny = FStore.LineCount() > 0 || FStore.ReceivedBytes() > 0;
    FActCopy->setEnabled(bIdle && HasSelection());
    FActSelectAll->setEnabled(FStore.LineCount() > 0);
    FActFind->setEnabled(bIdle);
    FActFindNext->setEnabled(bIdle && FHaveQuery);
    FActFindPrevious->setEnabled(bIdle && FHaveQuery);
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
    // The shortcuts stay live outside the menu, whatever it disabled.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        for (QAction* a : {FActSelectAll, FActFind, FActFindNext, FActFindPrevious, FActSave, FActClear})
            a->setEnabled(true);
        FActCopy->setEnabled(HasSelection());
    });
    return menu;
}

// ---- actions ----

void TTrafficView::SelectAll()
{
    if (FStore.LineCount() == 0)
        return;
    FAnchor = {};
    FCursor = EndPos();
    SelectionChanged();
}

void TTrafficView::Copy()
{
    if (HasSelection() && !FBusy)
        CopyRange(Selection());
}

void TTrafficView::CopyRange(TLogRange range)
{
    const bool bStamps = FStamps;
    const std::size_t limit = FCopyLimit;
    auto text = std::make_shared<std::string>();
    auto tooLarge = std::make_shared<bool>(false);
    auto copy = [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
        snapshot.WriteText(range.From, range.To, bStamps, [&](std::string_view s) {
            if (text->size() + s.size() > limit) {
                *tooLarge = true;
                return false;
            }
            text->append(s);
            return true;
        }, progress);
    };
    auto done = [=, this](bool bCancelled) {
        if (bCancelled) {
            emit CopyDone(false);
        } else if (*tooLarge) {
            OfferSave(range);
            emit CopyDone(false);
        } else {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(text->data(), qsizetype(text->size())));
            emit CopyDone(true);
        }
    };
    if (range.To.Line - range.From.Line < DirectCopyLines) {
        TLogSnapshot snapshot = FStore.Snapshot();
        copy(snapshot, {});
        done(false);
        return;
    }
    RunWork(tr("正在复制…"), copy, done);
}

void TTrafficView::OfferSave(TLogRange range)
{
    if (!FPrompts->AskYesNo(this, tr("所选内容超过 %1 MB，剪贴板容纳不下。要将它保存到文件吗？")
                                      .arg(std::max<std::size_t>(1, FCopyLimit >> 20))))
        return;
    if (const auto target = FPrompts->AskSaveTarget(this, false))
        Save(target->Path, false, range);
}

void TTrafficView::ShowFind()
{
    if (!FFind)
        FFind = new TFindDialog(this);
    FFind->Start();
}

void TTrafficView::FindNext()
{
    if (FHaveQuery)
        Find(FLastQuery, false);
    else
        ShowFind();
}

void TTrafficView::FindPrevious()
{
    if (FHaveQuery)
        Find(FLastQuery, true);
    else
        ShowFind();
}

void TTrafficView::Find(const TLogQuery& query, bool bBackward)
{
    if (FBusy)
        return;
    FLastQuery = query;
    FHaveQuery = true;
    const TLogRange sel = Selection();
    const TLogPos from = bBackward ? sel.From : sel.To;
    const bool bStamps = FStamps;
    const std::uint64_t generation = FStore.Generation();
    auto found = std::make_shared<TLogFound>();
    RunWork(
        tr("正在查找…"),
        [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
            *found = snapshot.Find(query, from, bBackward, bStamps, progress);
        },
        [=, this](bool bCancelled) {
            // A clear or a change of stamps since makes the place meaningless.
            if (bCancelled || !found->Match || generation != FStore.Generation() || bStamps != FStamps) {
                emit FindDone(false);
                return;
            }
            SetSelection(found->Match->From, found->Match->To);
            EnsureVisible(found->Match->To);
            EnsureVisible(found->Match->From);
            emit FindDone(true);
        });
}

void TTrafficView::SaveAs()
{
    if (const auto target = FPrompts->AskSaveTarget(this, true))
        Save(target->Path, target->bRaw);
}

void TTrafficView::Save(const QString& path, bool bRaw, std::optional<TLogRange> range)
{
    if (FBusy)
        return;
    const bool bStamps = FStamps;
    auto error = std::make_shared<QString>();
    RunWork(
        tr("正在保存…"),
        [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
            // Written beside the target and renamed over it: a failed or
            // cancelled save leaves what was there.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                *error = file.errorString();
                return;
            }
            const TLogSink sink = [&](std::string_view s) {
                return file.write(s.data(), qint64(s.size())) == qint64(s.size());
            };
            const TLogRange whole{{}, {snapshot.LineCount(), 0}};
            const TLogWork work = bRaw ? snapshot.WriteRaw(sink, progress)
                                       : snapshot.WriteText(range.value_or(whole).From, range.value_or(whole).To,
                                                            bStamps, sink, progress);
            if (work == TLogWork::Cancelled)
                file.cancelWriting();
            else if (work == TLogWork::SinkFailed || !file.commit())
                *error = file.errorString();
        },
        [=, this](bool bCancelled) {
            if (!error->isEmpty()) {
                FPrompts->ShowError(this, tr("无法保存到 %1：%2").arg(QDir::toNativeSeparators(path), *error));
                emit SaveDone(false);
                return;
            }
            emit SaveDone(!bCancelled);
        });
}

void TTrafficView::RunWork(const QString& label, std::function<void(TLogSnapshot&, const TLogProgress&)> work,
                           std::function<void(bool)> done)
{
    if (FBusy)
        return;
    if (FWorker.joinable())
        FWorker.join();  // the last one has already reported
    FBusy = true;

    struct TProgressState {
        std::atomic<std::uint64_t> Done{0};
        std::atomic<std::uint64_t> Total{0};
    };
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto state = std::make_shared<TProgressState>();
    FCancel = cancel;

    auto* dialog = new QProgressDialog(label, tr("取消"), 0, 1000, this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(ProgressShowMs);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    FProgress = dialog;
    connect(dialog, &QProgressDialog::canceled, this, [cancel] { *cancel = true; });
    auto* poll = new QTimer(dialog);
    connect(poll, &QTimer::timeout, dialog, [dialog, state, cancel] {
        if (dialog->wasCanceled())
            *cancel = true;  // Esc, or a cancel() without the signal
        const std::uint64_t total = state->Total;
        if (total > 0)
            dialog->setValue(int(std::min<std::uint64_t>(1000, state->Done * 1000 / total)));
    });
    poll->start(50);

    FWorker = std::thread([this, snapshot = FStore.Snapshot(), work = std::move(work), done = std::move(done), cancel,
                           state]() mutable {
        work(snapshot, [&](std::uint64_t d, std::uint64_t t) {
            state->Done = d;
            state->Total = t;
            return !*cancel;
        });
        // The destructor joins this thread, so the view is alive here; the
        // call is dropped if the view goes before it runs.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), cancel] {
                FBusy = false;
                if (FProgress)
                    FProgress->deleteLater();
                FProgress = nullptr;
                done(*cancel);
            },
            Qt::QueuedConnection);
    });
}
