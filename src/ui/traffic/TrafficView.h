// The traffic log on screen: a read-only view over the log store that lays
// out and draws only the lines in sight, wrapped at its width. It follows the
// end while it is at the end and stays where the operator scrolled to
// otherwise. Find, save and large copies run on a snapshot of the log in a
// worker thread behind a progress dialog that can cancel them, so reception
// goes on meanwhile.
#pragma once

#include "LogStore.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QTextLayout;
class TFindDialog;

// The view's questions to the operator, behind one interface so tests can
// answer them.
class ITrafficPrompts {
public:
    struct TSaveTarget {
        QString Path;
        bool bRaw = false;  // the received bytes, else the lines as shown
    };
    virtual ~ITrafficPrompts() = default;
    // A file to save to; bAllowRaw offers the raw bytes beside the text.
    virtual std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, bool bAllowRaw) = 0;
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

class TTrafficView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A copy larger than this goes to a file instead of the clipboard.
    static constexpr std::size_t ClipboardLimit = 64u << 20;
    // Selections up to this many lines are copied at once, without a worker.
    static constexpr std::uint64_t DirectCopyLines = 20000;

    explicit TTrafficView(QWidget* parent = nullptr);
    ~TTrafficView() override;

    void SetPrompts(std::unique_ptr<ITrafficPrompts> prompts);
    void SetCopyLimit(std::size_t bytes) { FCopyLimit = bytes; }

    // A received chunk with its receive time and the HEX state at its arrival.
    void AppendChunk(const std::uint8_t* bytes, std::size_t length, bool bHex, scales::TLogClock::time_point at);
    // One line of the program's own.
    void AppendLine(const QString& text, scales::TLogClock::time_point at);
    void Clear();

    const scales::TLogStore& Store() const { return FStore; }
    std::uint64_t LineCount() const { return FStore.LineCount(); }
    // Line as shown, its time stamp included when stamps are shown.
    QString LineText(std::uint64_t index) const;
    // Every line as shown, '\n' between them.
    QString Text() const;
    // The lines on screen, top to bottom, the partly shown ones included.
    QStringList VisibleLines() const;

    scales::TLogPos Anchor() const { return FAnchor; }
    scales::TLogPos Cursor() const { return FCursor; }
    bool HasSelection() const { return FAnchor != FCursor; }
    scales::TLogRange Selection() const;
    void SetSelection(scales::TLogPos anchor, scales::TLogPos cursor);
    // The selected text, worked out at once (fine for small selections).
    QString SelectedText() const;

    bool TimeStampsShown() const { return FStamps; }
    void SetTimeStampsShown(bool bShown);

    // At the end and following what arrives.
    bool IsFollowing() const { return FFollow; }
    std::uint64_t TopLine() const;
    void ScrollToLine(std::uint64_t line);
    void ScrollToEnd();

    // The context menu's actions; they work by their shortcuts as well.
    void Copy();
    void SelectAll();
    void ShowFind();
    void FindNext();
    void FindPrevious();
    // The next match after the selection (or the previous one before it),
    // selected and scrolled to; the outcome arrives through FindDone.
    void Find(const scales::TLogQuery& query, bool bBackward);
    void SaveAs();
    // The whole log, or with a range only that part as text.
    void Save(const QString& path, bool bRaw, std::optional<scales::TLogRange> range = std::nullopt);
    QMenu* CreateContextMenu(QWidget* parent);

    // Long work (find, save, copy) is running.
    bool IsBusy() const { return FBusy; }
    // The running work's progress dialog, if it has one.
    QProgressDialog* Progress() const { return FProgress; }

signals:
    void FindDone(bool bFound);
    void SaveDone(bool bSaved);
    void CopyDone(bool bCopied);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TTrafficViewAccessible;

    // A screen row: a line and one of the rows it wraps into.
    struct TRow {
        std::uint64_t Line = 0;
        int Row = 0;
        auto operator<=>(const TRow&) const = default;
    };
    struct TVisibleLine {
        std::uint64_t Line;
        int Y;  // top, in viewport pixels
        QTextLayout* Layout;
    };

    void Retranslate();
    void Appended();
    void Refresh();
    void InvalidateLayouts();
    QTextLayout& LayoutOf(std::uint64_t line) const;
    int RowsOf(std::uint64_t line) const;
    int RowHeight() const;
    int ViewRows() const;
    int TextWidth() const;
    TRow EndTop() const;
    TRow Top() const;
    void SetTop(TRow top);
    // Moves t by rows screen rows; what is left over where the log ends.
    int StepRows(TRow& t, int rows) const;
    void ScrollRows(int rows);
    TRow RowOf(scales::TLogPos pos) const;
    void EnsureVisible(scales::TLogPos pos);
    void UpdateScrollBar();
    // Nothing when the text would be longer than limit UTF-8 bytes.
    std::optional<QString> SelectedText(std::size_t limit) const;
    std::vector<TVisibleLine> Layout() const;
    scales::TLogPos PosAt(QPoint point) const;
    scales::TLogPos LineEnd(std::uint64_t line) const;
    scales::TLogPos EndPos() const;
    void MoveCursor(scales::TLogPos pos, bool bExtend);
    scales::TLogPos MoveVertically(scales::TLogPos pos, int rows) const;
    void SelectionChanged();
    void AutoScroll();
    void ClearSelection();

    // Runs work on a snapshot in a worker thread; done gets whether it was
    // cancelled, on this thread, unless the view is gone by then.
    void RunWork(const QString& label, std::function<void(scales::TLogSnapshot&, const scales::TLogProgress&)> work,
                 std::function<void(bool bCancelled)> done);
    void CopyRange(scales::TLogRange range);
    void OfferSave(scales::TLogRange range);

    scales::TLogStore FStore;
    std::unique_ptr<ITrafficPrompts> FPrompts;
    std::size_t FCopyLimit = ClipboardLimit;
    bool FStamps = false;
    bool FFollow = true;
    TRow FTop;  // when not following
    scales::TLogPos FAnchor;
    scales::TLogPos FCursor;
    bool FDragging = false;
    QPoint FDragPoint;
    int FWheelRest = 0;  // eighths of a degree not yet scrolled
    QTimer FAutoScroll;
    QTimer FRefresh;     // repaints after appends
    QTimer FBarRefresh;  // and the scroll bar, less often
    QElapsedTimer FSinceRefresh;
    bool FScrollBarBusy = false;
    int FLayoutWidth = -1;
    mutable std::unordered_map<std::uint64_t, std::shared_ptr<QTextLayout>> FLayouts;
    mutable QHash<QString, std::shared_ptr<QTextLayout>> FLayoutsByText;

    bool FBusy = false;
    QPointer<QProgressDialog> FProgress;
    QPointer<TFindDialog> FFind;
    scales::TLogQuery FLastQuery;
    bool FHaveQuery = false;
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FCancel;

    QAction* FActCopy = nullptr;
    QAction* FActSelectAll = nullptr;
    QAction* FActFind = nullptr;
    QAction* FActFindNext = nullptr;
    QAction* FActFindPrevious = nullptr;
    QAction* FActSave = nullptr;
    QAction* FActClear = nullptr;
    QAction* FActStamps = nullptr;
};
