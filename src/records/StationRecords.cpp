#include "StationRecords.h"

#include "ERecordStoreError.h"

#include <QDeadlineTimer>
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
    : QObject(parent), FLocal(localPath)
{
    qRegisterMetaType<TUploadStatus>();
    if (connInfo.trimmed().isEmpty())
        return;
    FStatus.bServer = true;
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

// The count is the station file's own, read here: a report of the push may
// have been counted before the last save.
void TStationRecords::SetStatus(const TUploadStatus& pushed)
{
    TUploadStatus status = pushed;
    try {
        status.Waiting = FLocal.WaitingCount();
    } catch (const ERecordStoreError&) {
        // The file cannot be read now: the push's count is the best there is.
    }
    if (status == FStatus)
        return;
    FStatus = status;
    emit UploadStatusChanged(FStatus);
}

void TStationRecords::Save(const TStoredRecord& record)
{
    FLocal.Save(record);
    if (!FPusher)
        return;
    SetStatus(FStatus);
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
