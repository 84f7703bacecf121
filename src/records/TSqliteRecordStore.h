// The station's own records: one SQLite file, WAL journal and synchronous
// FULL, so a record reported saved survives a power cut. It is also the
// outbox: every record saved here waits in it until the shared database has
// committed it.
#pragma once

#include "SqlRecordStore.h"
#include "TStationKey.h"

#include <QStringList>

#include <optional>

class TSqliteRecordStore : public TSqlRecordStore {
public:
    // The file and its folder are made at the first operation, which also
    // opens it; nothing happens here, so a file that cannot be written shows
    // when a record is saved.
    // The station's key is the file StationKeyPathFor(path), or `keyPath`.
    explicit TSqliteRecordStore(QString path, QString keyPath = {});

    const QString& Path() const { return FPath; }

    // Records still to go to the shared database, oldest first: those not
    // set aside, and those set aside under rules older than `serverRules`
    // (the server's schema version) or before `refusedBeforeMs`, tried again.
    QList<TRecordRow> Waiting(int limit, int serverRules = 0, qint64 refusedBeforeMs = 0);
    // Every record in the outbox, set aside or not.
    qint64 WaitingCount();
    // Takes records out of the outbox once the server has them.
    void MarkPushed(const QStringList& ids);
    // Keeps a record in the outbox with why the server did not take it,
    // not tried again until the server's rules are newer than `serverRules`.
    void SetAside(const QString& id, const QString& reason, int serverRules);
    struct TSetAside {
        QString Id;
        QString Reason;
        qint64 AtMs = 0;
        QString SerialNumber;  // the record's, to name it by
    };
    // The records set aside, newest first.
    QList<TSetAside> SetAsideRecords(int limit = 100);
    qint64 SetAsideCount();
    // The last record set aside named by its serial number, with the reason
    // ("QS-3：..."); empty while none is.
    QString LastSetAsideText();

    // Empty when the file can be read (or is not there yet), else why not
    // ("记录文件无法读取：..."): for the status bar at start.
    QString Probe();

    // The station's key, made at the first call; throws ERecordStoreError.
    const TStationKey& Key();

protected:
    QSqlError OpenDatabase(QSqlDatabase& db) override;
    QSqlError AfterInsert(QSqlDatabase& db, const QString& id) override;
    QString FailureMessage(TStoreOperation op, const QSqlError& error) const override;
    void Sign(TStoredRecord& record) override;
    TKeyTrust KeyTrust() override;

private:
    const QString FPath;
    const QString FKeyPath;
    std::optional<TStationKey> FKey;
};
