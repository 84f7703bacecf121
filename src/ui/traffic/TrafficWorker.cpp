/*
 * Runs the log view's copy, find and save on a snapshot of the store, in a background thread
 * behind a modal progress dialog. Each operation builds a work lambda, which runs on the thread
 * with the snapshot and a progress callback. It also builds a done lambda, which runs afterwards
 * on the view's thread and reports through the view's signals. The two share results through
 * shared_ptr state that both capture. Run admits one job at a time through FBusy, and FCancel is
 * shared by the dialog, the thread's progress callback and the destructor.
 */
#include "TrafficWorker.h"

#include "FindDialog.h"
#include "TrafficTr.h"
#include "TrafficView.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <string>

using namespace scales;

namespace {

// The dialog appears only if the work lasts this long; the poll timer copies progress into it at
// this interval.
constexpr int ProgressShowMs = 400;
constexpr int ProgressPollMs = 50;

}  // namespace

TTrafficWorker::TTrafficWorker(TTrafficView& view) : FView(view) {}

TTrafficWorker::~TTrafficWorker()
{
    // The progress callback hands this flag to the work as its answer, so setting it before the
    // join asks the work to stop instead of waiting for it to run to the end.
    if (FCancel)
        *FCancel = true;
    if (FThread.joinable())
        FThread.join();
}

QProgressDialog* TTrafficWorker::Progress() const
{
    return FProgress;
}

// ---- copy ----

void TTrafficWorker::Copy(TLogRange range)
{
    // The settings are read now, on the view's thread, and copied into the lambdas; text and
    // tooLarge are shared between the work and done steps.
    const bool bStamps = FView.FStamps;
    const std::size_t limit = FView.FCopyLimit;
    auto text = std::make_shared<std::string>();
    auto tooLarge = std::make_shared<bool>(false);
    auto copy = [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
        snapshot.WriteText(range.From, range.To, bStamps, [&](std::string_view s) {
            // Once the text would pass the copy limit, the sink marks it too large and returns
            // false instead of appending a truncated piece.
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
            emit FView.CopyDone(false);
        } else if (*tooLarge) {
            // An over-limit selection never reaches the clipboard; the operator may save it
            // instead, and CopyDone still reports false.
            OfferSave(range);
            emit FView.CopyDone(false);
        } else {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(text->data(), qsizetype(text->size())));
            emit FView.CopyDone(true);
        }
    };
    // Ranges spanning fewer than DirectCopyLines lines are copied at once on this thread, with a
    // default progress and no dialog; longer ones go through Run.
    if (range.To.Line - range.From.Line < TTrafficView::DirectCopyLines) {
        TLogSnapshot snapshot = FView.FStore.Snapshot();
        copy(snapshot, {});
        done(false);
        return;
    }
    Run(TTrafficTr::tr("正在复制…"), copy, done);
}

void TTrafficWorker::OfferSave(TLogRange range)
{
    IDialogs& dialogs = *FView.FDialogs;
    // The limit is shown in whole megabytes, at least 1: e.g. a limit of 524288 bytes shifts to 0
    // and shows as 1.
    if (!dialogs.AskYesNo(&FView, TTrafficTr::tr("所选内容超过 %1 MB，剪贴板容纳不下。要将它保存到文件吗？")
                                      .arg(std::max<std::size_t>(1, FView.FCopyLimit >> 20))))
        return;
    // The file gets the selected range as text; raw bytes are not offered here.
    if (const auto target = AskTarget(false))
        Save(target->Path, false, range);
}

// ---- find ----

void TTrafficWorker::ShowFind()
{
    // The QPointer goes null if the dialog is destroyed, so a new one is made only then; otherwise
    // the one dialog is reused.
    if (!FFind)
        FFind = new TFindDialog(&FView);
    FFind->Start();
}

void TTrafficWorker::FindAgain(bool bBackward)
{
    if (FHaveQuery)
        Find(FLastQuery, bBackward);
    else
        ShowFind();
}

void TTrafficWorker::Find(const TLogQuery& query, bool bBackward)
{
    // A find is ignored while other work runs.
    if (FBusy)
        return;
    FLastQuery = query;
    FHaveQuery = true;
    const TLogRange sel = FView.Selection();
    // A forward search starts at the selection's end and a backward one at its start, so the
    // selected match is not found again.
    const TLogPos from = bBackward ? sel.From : sel.To;
    const bool bStamps = FView.FStamps;
    const std::uint64_t generation = FView.FStore.Generation();
    // Strictly past the last match: after its start, or its end when it shows.
    std::optional<std::uint64_t> fromByte;
    // A byte search resumes from the last match's byte only while that match is still exactly the
    // selection and neither the generation nor the stamps setting has changed. E.g. forward, a
    // 4-byte match at byte 100 resumes at 104, and an empty one at 101.
    if (const auto& last = FLastByteMatch; query.bBytes && last && last->Range == sel &&
                                           last->Generation == generation && last->bStamps == bStamps) {
        const bool bWide = last->Range.From != last->Range.To;
        fromByte = bBackward ? last->Byte : last->Byte + (bWide ? last->Length : 1);
    }
    auto found = std::make_shared<TLogFound>();
    auto wrapped = std::make_shared<bool>(false);
    Run(
        TTrafficTr::tr("正在查找…"),
        [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
            *found = snapshot.Find(query, from, bBackward, bStamps, progress, fromByte);
            if (found->Match || found->bCancelled)
                return;
            // Nothing further that way: on from the other end.
            const TLogPos edge = bBackward ? TLogPos{snapshot.LineCount(), 0} : TLogPos{};
            std::optional<std::uint64_t> edgeByte;
            if (fromByte)
                edgeByte = bBackward ? snapshot.ReceivedBytes() : 0;
            *found = snapshot.Find(query, edge, bBackward, bStamps, progress, edgeByte);
            *wrapped = found->Match.has_value();
        },
        [=, this](bool bCancelled) {
            // A clear or a change of stamps since makes the place meaningless.
            if (bCancelled || !found->Match || generation != FView.FStore.Generation() || bStamps != FView.FStamps) {
                emit FView.FindDone(false);
                return;
            }
            // The match becomes the selection, so the next find starts beyond it.
            FView.SetSelection(found->Match->From, found->Match->To);
            // A byte offset is remembered only when the search reports one; otherwise the old one
            // is dropped, so a later search starts from the selection.
            if (found->Byte)
                FLastByteMatch = TByteMatch{*found->Match, *found->Byte, query.Bytes.size(), generation, bStamps};
            else
                FLastByteMatch.reset();
            FView.EnsureVisible(found->Match->To);
            FView.EnsureVisible(found->Match->From);
            emit FView.FindDone(true);
            if (*wrapped)
                emit FView.FindWrapped();
        });
}

// ---- save ----

std::optional<IDialogs::TSaveTarget> TTrafficWorker::AskTarget(bool bAllowRaw)
{
    // The suggested name carries the current local time to the second, so successive saves propose
    // different files.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QStringLiteral("traffic-%1.txt").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    return FView.FDialogs->AskSaveTarget(&FView, TTrafficTr::tr("日志另存为"), QDir(folder).filePath(name),
                                         TTrafficTr::tr("文本，按显示的行 (*.txt)"),
                                         bAllowRaw ? TTrafficTr::tr("原始字节 (*.bin)") : QString());
}

void TTrafficWorker::SaveAs()
{
    // Save as writes the whole log, as text or raw bytes, as the operator chooses.
    if (const auto target = AskTarget(true))
        Save(target->Path, target->bRaw, std::nullopt);
}

void TTrafficWorker::Save(const QString& path, bool bRaw, std::optional<TLogRange> range)
{
    if (FBusy)
        return;
    const bool bStamps = FView.FStamps;
    auto error = std::make_shared<QString>();
    Run(
        TTrafficTr::tr("正在保存…"),
        [=](TLogSnapshot& snapshot, const TLogProgress& progress) {
            // Written beside the target and renamed over it: a failed or
            // cancelled save leaves what was there.
            QSaveFile file(path);
            // If the file cannot be opened, its message is recorded for the done step and nothing
            // is written.
            if (!file.open(QIODevice::WriteOnly)) {
                *error = file.errorString();
                return;
            }
            const TLogSink sink = [&](std::string_view s) {
                // Any short write makes the sink return false.
                return file.write(s.data(), qint64(s.size())) == qint64(s.size());
            };
            // Without a range the whole log is written, from the start to past its last line.
            const TLogRange whole{{}, {snapshot.LineCount(), 0}};
            const TLogWork work = bRaw ? snapshot.WriteRaw(sink, progress)
                                       : snapshot.WriteText(range.value_or(whole).From, range.value_or(whole).To,
                                                            bStamps, sink, progress);
            // A cancelled save is discarded and records no error, so done reports only the cancel.
            // A sink failure or a failed commit records the file's error message.
            if (work == TLogWork::Cancelled)
                file.cancelWriting();
            else if (work == TLogWork::SinkFailed || !file.commit())
                *error = file.errorString();
        },
        [=, this](bool bCancelled) {
            // An error wins over the cancel flag; otherwise SaveDone is true only when the save
            // was not cancelled.
            if (!error->isEmpty()) {
                FView.FDialogs->ShowError(&FView,
                                          TTrafficTr::tr("无法保存到 %1：%2").arg(QDir::toNativeSeparators(path), *error));
                emit FView.SaveDone(false);
                return;
            }
            emit FView.SaveDone(!bCancelled);
        });
}

// ---- the thread ----

void TTrafficWorker::Run(const QString& label, TWork work, std::function<void(bool)> done)
{
    // One job at a time: FBusy stays set from here until the done step runs on the view's thread.
    if (FBusy)
        return;
    if (FThread.joinable())
        FThread.join();  // the last one has already reported
    FBusy = true;

    struct TProgressState {
        std::atomic<std::uint64_t> Done{0};
        std::atomic<std::uint64_t> Total{0};
    };
    // The dialog's slots, the poll timer and the thread each hold these, and they may outlive one
    // another.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto state = std::make_shared<TProgressState>();
    FCancel = cancel;

    // The range 0..1000 is per mille of the work. The dialog neither closes nor resets itself at
    // the end; the done step deletes it.
    auto* dialog = new QProgressDialog(label, TTrafficTr::tr("取消"), 0, 1000, &FView);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(ProgressShowMs);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    FProgress = dialog;
    // The cancel button sets the flag directly; the poll below also catches cancels that do not
    // emit canceled.
    QObject::connect(dialog, &QProgressDialog::canceled, &FView, [cancel] { *cancel = true; });
    auto* poll = new QTimer(dialog);
    // The timer is a child of the dialog and dies with it. Each tick maps done/total onto 0..1000,
    // e.g. 3 of 8 gives 375, and ticks before a total is known are skipped.
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, state, cancel] {
        if (dialog->wasCanceled())
            *cancel = true;  // Esc, or a cancel() without the signal
        const std::uint64_t total = state->Total;
        if (total > 0)
            dialog->setValue(int(std::min<std::uint64_t>(1000, state->Done * 1000 / total)));
    });
    poll->start(ProgressPollMs);

    // The snapshot is taken here, on the view's thread, when the lambda is built, and then moved
    // into the thread with the work.
    FThread = std::thread([this, snapshot = FView.FStore.Snapshot(), work = std::move(work), done = std::move(done),
                           cancel, state]() mutable {
        // Stores the latest counts for the poll timer and tells the work to go on until cancel is
        // set.
        work(snapshot, [&](std::uint64_t d, std::uint64_t t) {
            state->Done = d;
            state->Total = t;
            return !*cancel;
        });
        // This object joins the thread before the view goes, so the view is
        // alive here; the call is dropped if the view goes before it runs.
        QMetaObject::invokeMethod(
            &FView,
            [this, done = std::move(done), cancel] {
                // This runs on the view's thread. FBusy is cleared before done, so done may start
                // new work, and the dialog is deleted later through the event loop.
                FBusy = false;
                if (FProgress)
                    FProgress->deleteLater();
                FProgress = nullptr;
                done(*cancel);
            },
            Qt::QueuedConnection);
    });
}
