// The station's own records: one SQLite file, WAL journal and synchronous
// FULL, so a record reported saved survives a power cut. It is also the
// outbox: every record saved here waits in it until the shared database has
// committed it.
#pragma once

#include "TSqlRecordStore.h"

#include <QStringList>

class TSqliteRecordStore : public TSqlRecordStore {
public:
    // The file and its folder are made at the first operation, which also
    // opens it; nothing happens here, so a file that cannot be written shows
    // when a record is saved.
    explicit TSqliteRecordStore(QString path);

    const QString& Path() const { return FPath; }

    // Records still to go to the shared database, oldest first.
    QList<TRecordRow> Waiting(int limit);
    qint64 WaitingCount();
    // Takes records out of the outbox once the server has them.
    void MarkPushed(const QStringList& ids);

protected:
    QSqlError OpenDatabase(QSqlDatabase& db) override;
    QSqlError AfterInsert(QSqlDatabase& db, const QString& id) override;
    QString FailureMessage(TStoreOperation op, const QSqlError& error) const override;

private:
    const QString FPath;
};
