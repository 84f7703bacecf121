// The traffic log on screen: a read-only view over the log store that lays
// out and draws only the lines in sight, wrapped at its width. It follows the
// end while it is at the end and stays where the operator scrolled to
// otherwise. Find, save and large copies run on a snapshot of the log in a
// worker thread behind a progress dialog that can cancel them, so reception
// goes on meanwhile.
//
// Its units: TTrafficLayout (lines into rows), TTrafficShown (what the
// screen shows), TTrafficPictures (lines drawn before), TTrafficInput (keys,
// mouse, context menu), TTrafficWorker (copy, find, save), TFindDialog and
// TTrafficViewAccessible.
#pragma once

#include "Dialogs.h"
#include "LogStore.h"
#include "TrafficInput.h"
#include "TrafficLayout.h"
#include "TrafficPictures.h"
#include "TrafficShown.h"
#include "TrafficWorker.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class TTrafficScrollBar;

class TTrafficView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A copy larger than this goes to a file instead of the clipboard.
    static constexpr std::size_t ClipboardLimit = 64u << 20;
    // Selections up to this many lines are copied at once, without a worker.
    static constexpr std::uint64_t DirectCopyLines = 20000;

    explicit TTrafficView(QWidget* parent = nullptr);
    ~TTrafficView() override;

    // The boxes it asks and warns with, over itself; real ones until set.
    void SetDialogs(std::shared_ptr<IDialogs> dialogs);
    void SetCopyLimit(std::size_t bytes) { FCopyLimit = bytes; }

    // A received chunk with its receive time and the HEX state at its arrival.
    void AppendChunk(const std::uint8_t* bytes, std::size_t length, bool bHex, scales::TLogClock::time_point at);
    // One line of the program's own.
    void AppendLine(const QString& text, scales::TLogClock::time_point at);
    // A frame the program sent: its own line, marked as sent, while sent
    // frames are shown (off at first, so the log holds what was received).
    void AppendSent(const std::uint8_t* bytes, std::size_t length, scales::TLogClock::time_point at);
    bool SentShown() const { return bSentShown; }
    void SetSentShown(bool bShown) { bSentShown = bShown; }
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
    void ShowFind() { FWorker->ShowFind(); }
    void FindNext() { FWorker->FindAgain(false); }
    void FindPrevious() { FWorker->FindAgain(true); }
    // The next match after the selection (or the previous one before it),
    // selected and scrolled to; the outcome arrives through FindDone.
    void Find(const scales::TLogQuery& query, bool bBackward) { FWorker->Find(query, bBackward); }
    void SaveAs() { FWorker->SaveAs(); }
    // The whole log, or with a range only that part as text.
    void Save(const QString& path, bool bRaw, std::optional<scales::TLogRange> range = std::nullopt)
    {
        FWorker->Save(path, bRaw, range);
    }
    QMenu* CreateContextMenu(QWidget* parent);

    // Long work (find, save, copy) is running.
    bool IsBusy() const { return FWorker->IsBusy(); }
    // The running work's progress dialog, if it has one.
    QProgressDialog* Progress() const { return FWorker->Progress(); }

signals:
    void FindDone(bool bFound);
    // Right after FindDone(true) when the match was found past the log's
    // end (or, backwards, its start), from the other end.
    void FindWrapped();
    void SaveDone(bool bSaved);
    void CopyDone(bool bCopied);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Keys, mouse, wheel and menu are the input's; what it leaves goes on.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!FInput->KeyPress(*event))
            QAbstractScrollArea::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!FInput->MousePress(*event))
            QAbstractScrollArea::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { FInput->MouseMove(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { FInput->MouseRelease(*event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { FInput->MouseDoubleClick(*event); }
    void wheelEvent(QWheelEvent* event) override { FInput->Wheel(*event); }
    void contextMenuEvent(QContextMenuEvent* event) override { FInput->ContextMenu(*event); }

private:
    friend class TTrafficInput;
    friend class TTrafficWorker;
    friend class TTrafficViewAccessible;
    using TRow = TTrafficLayout::TRow;
    using TVisibleLine = TTrafficLayout::TVisibleLine;

    void Appended();
    void Refresh();
    void Relayout();
    TRow Top() const;
    void SetTop(TRow top);
    void ScrollRows(int rows);
    void EnsureVisible(scales::TLogPos pos);
    void UpdateScrollBar();
    // Nothing when the text would be longer than limit UTF-8 bytes.
    std::optional<QString> SelectedText(std::size_t limit) const;
    std::vector<TVisibleLine> InSight() const { return FLayout.Visible(Top()); }
    scales::TLogPos PosAt(QPoint point) const { return FLayout.PosAt(Top(), point); }
    scales::TLogPos LineEnd(std::uint64_t line) const;
    scales::TLogPos EndPos() const;
    void MoveCursor(scales::TLogPos pos, bool bExtend);
    void SelectionChanged();
    void ClearSelection();

    scales::TLogStore FStore;
    TTrafficLayout FLayout;
    TTrafficPictures FPictures;
    TTrafficShown FShown;
    std::shared_ptr<IDialogs> FDialogs;
    std::size_t FCopyLimit = ClipboardLimit;
    bool FStamps = false;
    bool bSentShown = false;
    bool FFollow = true;
    TRow FTop;  // when not following
    scales::TLogPos FAnchor;
    scales::TLogPos FCursor;
    QTimer FRefresh;     // repaints after appends
    QTimer FBarRefresh;  // and the scroll bar, less often
    QElapsedTimer FSinceRefresh;
    QElapsedTimer FSinceBar;
    bool FScrollBarBusy = false;
    TTrafficScrollBar* FBar;  // the vertical bar, owned by the area
    TTrafficInput* FInput = nullptr;  // a child, so its connections end with it
    std::unique_ptr<TTrafficWorker> FWorker;
};
