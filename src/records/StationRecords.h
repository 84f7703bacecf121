// The records of one console: every record is committed to the station's
// SQLite file first, then, when iap.ini names a shared database, pushed
// there in the background (at start, after each record, and on a back-off
// while records wait). Queries read the station's file, which a server that
// is down or slow cannot hold up; the line's records are a store of their
// own (LineStore), read only when the records window asks for them.
#pragma once

#include "IRecordStore.h"
#include "TRecordPusher.h"
#include "TSqliteRecordStore.h"
#include "UploadStatus.h"

#include <QObject>

#include <memory>

class QThread;
class TPostgresRecordStore;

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

    // `connInfo`: [RECORDS] LINE=, the read-only login the line's records
    // are read through; empty: DATABASE='s own. Nothing without DATABASE=.
    void SetLineDatabase(const QString& connInfo);
    // The shared database's records, for the records window's "线体";
    // nullptr without a shared database.
    IRecordStore* LineStore() const;
    // The station's public key (64 hex digits), made at the first call;
    // throws ERecordStoreError.
    QString PublicKeyHex();

    TUploadStatus UploadStatus() const { return FStatus; }
    // Pushes now instead of at the next retry.
    void PushNow();

signals:
    void UploadStatusChanged(const TUploadStatus& status);

private:
    void SetStatus(const TUploadStatus& status);
    // The station file's part of the status, read here: its state, what
    // waits in it and what the server refused.
    void ReadLocalStatus(TUploadStatus& status);

    TSqliteRecordStore FLocal;
    const QString FConnInfo;
    std::unique_ptr<TPostgresRecordStore> FLine;
    QThread* FThread = nullptr;
    TRecordPusher* FPusher = nullptr;
    TUploadStatus FStatus;
};
