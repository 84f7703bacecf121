#include "TRecordPusher.h"

#include "RecordRefused.h"
#include "ERecordStoreError.h"
#include "PostgresRecordStore.h"
#include "RecordColumns.h"
#include "RecordSalvage.h"
#include "TSqliteRecordStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

TRecordPusher::TRecordPusher(QString localPath, QString connInfo, TPushTiming timing)
    : FLocalPath(std::move(localPath)),
      FConnInfo(std::move(connInfo)),
      FTiming(timing),
      FRetry(new QTimer(this)),
      FRetryMs(timing.FirstRetryMs),
      FStartedMs(QDateTime::currentMSecsSinceEpoch())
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
    status.LocalProblem = FLocal->Probe();
    if (!status.LocalProblem.isEmpty()) {
        PushSalvaged(status);
        Report(status);
        FRetry->start(FRetryMs);
        FRetryMs = qMin(FRetryMs * 2, FTiming.MaxRetryMs);
        return;
    }
    try {
        const int rules = FServer->ServerRules();
        for (;;) {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            // What was set aside goes once more at each start (an
            // administrator may have registered a station or changed the
            // check since), and whenever the server's schema is newer.
            QList<TRecordRow> rows;
            try {
                rows = FLocal->Waiting(FTiming.BatchSize, rules, FStartedMs);
            } catch (const ERecordStoreError& e) {
                // A file SQLite opens but cannot read through: what is
                // still whole goes page by page.
                status.LocalProblem = e.Message();
                PushSalvaged(status);
                Report(status);
                FRetry->start(FRetryMs);
                FRetryMs = qMin(FRetryMs * 2, FTiming.MaxRetryMs);
                return;
            }
            if (rows.isEmpty())
                break;
            // A record kept before signatures goes out signed by its station.
            for (TRecordRow& row : rows) {
                if (row.Record.Signature.isEmpty()) {
                    row.Record.PublicKey = FLocal->Key().PublicKeyHex();
                    row.Record.Signature = FLocal->Key().SignHex(row.Record.CanonicalJson);
                }
            }
            PushBatch(rows, rules);
            status.Waiting = FLocal->WaitingCount();
            status.SetAside = FLocal->SetAsideCount();
            status.LastSetAside = LastSetAside();
            status.Problem.clear();
            Report(status);
        }
        status.Waiting = FLocal->WaitingCount();
        status.SetAside = FLocal->SetAsideCount();
        status.LastSetAside = LastSetAside();
        status.Problem.clear();
        Report(status);
        FRetryMs = FTiming.FirstRetryMs;
    } catch (const ERecordStoreError& e) {
        status.Problem = e.Message();
        try {
            status.Waiting = FLocal->WaitingCount();
            status.SetAside = FLocal->SetAsideCount();
        } catch (const ERecordStoreError&) {
            // The count stays as last known; the problem says why.
        }
        Report(status);
        FRetry->start(FRetryMs);
        FRetryMs = qMin(FRetryMs * 2, FTiming.MaxRetryMs);
    }
}

// One transaction for the batch; when the server refuses a record in it,
// each on its own, so that one record holds up no other.
void TRecordPusher::PushBatch(const QList<TRecordRow>& rows, int rules)
{
    try {
        Settle(FServer->Append(rows), rules);
        return;
    } catch (const ERecordRefused&) {
    }
    for (const TRecordRow& row : rows) {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        try {
            Settle(FServer->Append({row}), rules);
        } catch (const ERecordRefused& e) {
            FLocal->SetAside(row.Record.Id, e.Message(), rules);
        }
    }
}

void TRecordPusher::Settle(const TSqlRecordStore::TAppended& appended, int rules)
{
    FLocal->MarkPushed(appended.Stored);
    for (const QString& id : appended.Conflicts)
        FLocal->SetAside(id, QCoreApplication::translate("Records", "记录编号冲突：%1").arg(id), rules);
}

// What SQLite cannot read of a damaged file may still be read page by
// page: its signed records go to the server, which keeps each once, so
// pushing them again at the next try does no harm. The file is left as it
// is, for the administrator to look at.
void TRecordPusher::PushSalvaged(TUploadStatus& status)
{
    QString key;
    try {
        key = FLocal->Key().PublicKeyHex();
    } catch (const ERecordStoreError&) {
        return;  // none of its records can be told from a forged one
    }
    QList<TRecordRow> rows;
    for (const TStoredRecord& r : SalvageRecords(FLocalPath, key))
        if (!FSalvaged.contains(r.Id))
            rows.append({r, RowDigest(r)});
    try {
        for (qsizetype at = 0; at < rows.size(); at += FTiming.BatchSize) {
            const QList<TRecordRow> batch = rows.mid(at, FTiming.BatchSize);
            try {
                for (const QString& id : FServer->Append(batch).Stored)
                    FSalvaged.insert(id);
            } catch (const ERecordRefused&) {
                for (const TRecordRow& row : batch) {
                    try {
                        for (const QString& id : FServer->Append({row}).Stored)
                            FSalvaged.insert(id);
                    } catch (const ERecordRefused&) {
                        // Nowhere to set it aside: tried again with the file.
                    }
                }
            }
        }
        status.Problem.clear();
    } catch (const ERecordStoreError& e) {
        status.Problem = e.Message();
    }
    if (!FSalvaged.isEmpty())
        //: the station file's problem, then how many of its records still reached the server
        status.LocalProblem += QCoreApplication::translate("Records", "（其中可读的 %n 条记录已上传）", nullptr,
                                                           int(FSalvaged.size()));
}

QString TRecordPusher::LastSetAside()
{
    return FLocal->LastSetAsideText();
}
