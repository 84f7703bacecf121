#include "StationRecords.h"

#include "ERecordStoreError.h"
#include "PostgresRecordStore.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcRecords, "scales.records", QtWarningMsg)

// How long closing waits for a push to end. A server that does not answer
// holds the push in libpq until connect_timeout; the program ends without it
// then: what it was sending stays in the outbox for the next start.
constexpr int StopWaitMs = 2000;

}  // namespace

TStationRecords::TStationRecords(QString localPath, QString connInfo, TPushTiming timing, QObject* parent)
    : QObject(parent), FLocal(localPath), FConnInfo(connInfo.trimmed())
{
    qRegisterMetaType<TUploadStatus>();
    // The file's state is in the status bar from the start, with or without
    // a server: a file that cannot be read is never silent.
    FStatus.bServer = !FConnInfo.isEmpty();
    ReadLocalStatus(FStatus);
    if (FConnInfo.isEmpty())
        return;
    SetLineDatabase({});
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("records push"));
    FPusher = new TRecordPusher(std::move(localPath), std::move(connInfo), timing);
    FPusher->moveToThread(FThread);
    connect(FThread, &QThread::finished, FPusher, &QObject::deleteLater);
    connect(FPusher, &TRecordPusher::StatusChanged, this, &TStationRecords::SetStatus, Qt::QueuedConnection);
    FThread->start();
    FPusher->Nudge();
}

TStationRecords::~TStationRecords()
{
    if (!FThread)
        return;
    FThread->requestInterruption();
    FThread->quit();
    if (FThread->wait(QDeadlineTimer(StopWaitMs))) {
        delete FThread;
    } else {
        // Destroying a running QThread aborts the program; the thread and
        // its pusher are left to the end of the process.
        qCWarning(lcRecords) << "the records push did not end; leaving it to the end of the process";
    }
}

void TStationRecords::ReadLocalStatus(TUploadStatus& status)
{
    // A file not there yet is made at the first save, not here: until then
    // nothing waits and nothing is wrong.
    const QFileInfo file(FLocal.Path());
    if (!file.exists() && !file.isSymLink()) {
        status.LocalProblem.clear();
        return;
    }
    const QString problem = FLocal.Probe();
    if (!problem.isEmpty()) {
        // The counts stay as last known; the problem says why.
        status.LocalProblem = problem;
        return;
    }
    try {
        status.Waiting = FLocal.WaitingCount();
        status.SetAside = FLocal.SetAsideCount();
        status.LastSetAside = FLocal.LastSetAsideText();
        status.LocalProblem.clear();
    } catch (const ERecordStoreError& e) {
        status.LocalProblem = e.Message();
    }
}

void TStationRecords::SetLineDatabase(const QString& connInfo)
{
    if (FConnInfo.isEmpty())
        return;
    const QString line = connInfo.trimmed();
    FLine = std::make_unique<TPostgresRecordStore>(line.isEmpty() ? FConnInfo : line);
}

IRecordStore* TStationRecords::LineStore() const
{
    return FLine.get();
}

QString TStationRecords::PublicKeyHex()
{
    return FLocal.Key().PublicKeyHex();
}

// The counts are the station file's own, read here: a report of the push
// may have been counted before the last save.
void TStationRecords::SetStatus(const TUploadStatus& pushed)
{
    TUploadStatus status = pushed;
    ReadLocalStatus(status);
    // The push reads the whole outbox, and says what it salvaged of the file.
    if (!pushed.LocalProblem.isEmpty())
        status.LocalProblem = pushed.LocalProblem;
    if (status == FStatus)
        return;
    FStatus = status;
    emit UploadStatusChanged(FStatus);
}

void TStationRecords::Save(const TStoredRecord& record)
{
    try {
        FLocal.Save(record);
    } catch (const ERecordStoreError&) {
        SetStatus(FStatus);
        throw;
    }
    TUploadStatus status = FStatus;
    status.LocalProblem.clear();
    SetStatus(status);
    if (FPusher)
        FPusher->Nudge();
}

void TStationRecords::PushNow()
{
    if (FPusher)
        FPusher->Nudge();
}

QList<TFoundRecord> TStationRecords::Find(const TRecordFilter& filter, const TRecordPage& page)
{
    return FLocal.Find(filter, page);
}

qint64 TStationRecords::Count(const TRecordFilter& filter)
{
    return FLocal.Count(filter);
}

std::optional<TFoundRecord> TStationRecords::Fetch(const QString& id)
{
    return FLocal.Fetch(id);
}
