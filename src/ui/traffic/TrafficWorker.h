// The log view's long work: copy, find and save run on a snapshot of the log
// in a thread of their own behind a progress dialog that cancels them, so
// reception goes on meanwhile. One piece of work runs at a time; its outcome
// reaches the view on the view's thread, through the view's signals.
#pragma once

#include "Dialogs.h"
#include "LogStore.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QProgressDialog;
class TFindDialog;
class TTrafficView;

class TTrafficWorker {
public:
    explicit TTrafficWorker(TTrafficView& view);
    // Cancels the running work and waits for its thread.
    ~TTrafficWorker();

    bool IsBusy() const { return FBusy; }
    QProgressDialog* Progress() const;
    bool HasQuery() const { return FHaveQuery; }

    // To the clipboard, or to a file where the operator agrees when the
    // clipboard would not hold it.
    void Copy(scales::TLogRange range);
    void ShowFind();
    // The last query again, or the find dialog for the first.
    void FindAgain(bool bBackward);
    void Find(const scales::TLogQuery& query, bool bBackward);
    void SaveAs();
    void Save(const QString& path, bool bRaw, std::optional<scales::TLogRange> range);

private:
    using TWork = std::function<void(scales::TLogSnapshot&, const scales::TLogProgress&)>;
    // Runs work on a snapshot in the thread; done gets whether it was
    // cancelled, on the view's thread, unless the view is gone by then.
    void Run(const QString& label, TWork work, std::function<void(bool bCancelled)> done);
    void OfferSave(scales::TLogRange range);
    // The file to save to; bAllowRaw offers the raw bytes beside the text.
    std::optional<IDialogs::TSaveTarget> AskTarget(bool bAllowRaw);

    TTrafficView& FView;
    bool FBusy = false;
    QPointer<QProgressDialog> FProgress;
    QPointer<TFindDialog> FFind;
    scales::TLogQuery FLastQuery;
    bool FHaveQuery = false;
    // The last byte match found, while it is the selection: the next find
    // goes on from its bytes, as empty matches of unshown bytes share places.
    struct TByteMatch {
        scales::TLogRange Range;
        std::uint64_t Byte = 0;
        std::size_t Length = 0;
        std::uint64_t Generation = 0;
        bool bStamps = false;
    };
    std::optional<TByteMatch> FLastByteMatch;
    std::thread FThread;
    std::shared_ptr<std::atomic<bool>> FCancel;
};
