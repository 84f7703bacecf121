// The records of one console: every record is committed to the station's
// SQLite file first, then, when iap.ini names a shared database, pushed
// there in the background (at start, after each record, and on a back-off
// while records wait). Queries read the station's file, which a server that
// is down or slow cannot hold up.
#pragma once

#include "IRecordStore.h"
#include "TRecordPusher.h"
#include "TSqliteRecordStore.h"
#include "UploadStatus.h"

#include <QObject>

class QThread;

class TStationRecords : public QObject, public IRecordStore {
    Q_OBJECT
public:
    // `connInfo`: [RECORDS] DATABASE=, a libpq connection string; empty
    // keeps the records on this station only.
    TStationRecords(QString localPath, QString connInfo, TPushTiming timing = {}, QObject* parent = nullptr);
    ~TStationRecords() override;

    // Throws ERecordStoreError with what the operator reads (a read-only
    // file, a full disk): nothing was saved, and saving again may work.
    void Save(const TStoredRecord& record) override;
    QList<TFoundRecord> Find(const TRecordFilter& filter, const TRecordPage& page) override;
    qint64 Count(const TRecordFilter& filter) override;
    std::optional<TFoundRecord> Fetch(const QString& id) override;

    TUploadStatus UploadStatus() const { return FStatus; }
    // Pushes now instead of at the next retry.
    void PushNow();

signals:
    void UploadStatusChanged(const TUploadStatus& status);

private:
    void SetStatus(const TUploadStatus& status);

    TSqliteRecordStore FLocal;
    QThread* FThread = nullptr;
    TRecordPusher* FPusher = nullptr;
    TUploadStatus FStatus;
};
