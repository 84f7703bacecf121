#include "TRecordPusher.h"

#include "ERecordStoreError.h"
#include "TPostgresRecordStore.h"
#include "TSqliteRecordStore.h"

#include <QThread>
#include <QTimer>

TRecordPusher::TRecordPusher(QString localPath, QString connInfo, TPushTiming timing)
    : FLocalPath(std::move(localPath)),
      FConnInfo(std::move(connInfo)),
      FTiming(timing),
      FRetry(new QTimer(this)),
      FRetryMs(timing.FirstRetryMs)
{
    FStatus.bServer = true;
    FRetry->setSingleShot(true);
    connect(FRetry, &QTimer::timeout, this, &TRecordPusher::Push);
}

TRecordPusher::~TRecordPusher() = default;

void TRecordPusher::Nudge()
{
    if (!FNudged.exchange(true))
        QMetaObject::invokeMethod(this, &TRecordPusher::Push, Qt::QueuedConnection);
}

// Every report goes out, a repeated one too: the keeper counts the waiting
// records again at each.
void TRecordPusher::Report(const TUploadStatus& status)
{
    FStatus = status;
    emit StatusChanged(status);
}

void TRecordPusher::Push()
{
    FNudged.store(false);
    FRetry->stop();
    if (!FLocal) {
        FLocal = std::make_unique<TSqliteRecordStore>(FLocalPath);
        FServer = std::make_unique<TPostgresRecordStore>(FConnInfo);
    }
    TUploadStatus status = FStatus;
    try {
        for (;;) {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            const QList<TRecordRow> rows = FLocal->Waiting(FTiming.BatchSize);
            if (rows.isEmpty())
                break;
            FServer->Append(rows);
            QStringList ids;
            ids.reserve(rows.size());
            for (const TRecordRow& row : rows)
                ids << row.Record.Id;
            FLocal->MarkPushed(ids);
            status.Waiting = FLocal->WaitingCount();
            status.Problem.clear();
            Report(status);
        }
        status.Waiting = 0;
        status.Problem.clear();
        Report(status);
        FRetryMs = FTiming.FirstRetryMs;
    } catch (const ERecordStoreError& e) {
        status.Problem = e.Message();
        try {
            status.Waiting = FLocal->WaitingCount();
        } catch (const ERecordStoreError&) {
            // The count stays as last known; the problem says why.
        }
        Report(status);
        FRetry->start(FRetryMs);
        FRetryMs = qMin(FRetryMs * 2, FTiming.MaxRetryMs);
    }
}
