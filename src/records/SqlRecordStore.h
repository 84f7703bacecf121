// The store's queries over one Qt SQL connection, the same text for SQLite
// and PostgreSQL; the back ends add how they connect and what their failures
// mean to an operator. A store is used by one thread: the one that first
// uses it, which also destroys it.
#pragma once

#include "IRecordStore.h"
#include "RecordCheck.h"
#include "RecordSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class QSqlQuery;

// A record as its row holds it: the record and the digest of its columns.
struct TRecordRow {
    TStoredRecord Record;
    QString RowSha256;
};

enum class TStoreOperation { Save, Read, Push };

class TSqlRecordStore : public IRecordStore {
public:
    ~TSqlRecordStore() override;
    TSqlRecordStore(const TSqlRecordStore&) = delete;
    TSqlRecordStore& operator=(const TSqlRecordStore&) = delete;

    void Save(const TStoredRecord& record) override;
    QList<TFoundRecord> Find(const TRecordFilter& filter, const TRecordPage& page) override;
    qint64 Count(const TRecordFilter& filter) override;
    std::optional<TFoundRecord> Fetch(const QString& id) override;

    // Rows as another store holds them (a station's outbox), digests and
    // all; an id this store has already is left as it is. One transaction:
    // when this returns, the database has committed. Throws ERecordRefused
    // when the database refused a row for what it holds (nothing committed).
    struct TAppended {
        QStringList Stored;     // new, or the same record held already
        QStringList Conflicts;  // another record held under the id
        int Added = 0;
    };
    TAppended Append(const QList<TRecordRow>& rows);

    // Drops the connection; the next operation opens it again. Every failure
    // does this, so a file made writable or a server back is used again.
    void Close();

    TSqlDialect Dialect() const { return FDialect; }

protected:
    explicit TSqlRecordStore(TSqlDialect dialect);

    // Configures and opens `db` (already of the back end's driver); gives
    // the driver's error, or throws ERecordStoreError for a setting that
    // cannot work.
    virtual QSqlError OpenDatabase(QSqlDatabase& db) = 0;
    // Inside a save's transaction, once its row is in.
    virtual QSqlError AfterInsert(QSqlDatabase& db, const QString& id);
    // Signs a record saved without a signature; nothing for a store without
    // a key. Throws ERecordStoreError.
    virtual void Sign(TStoredRecord& record);
    // Which keys may sign which records read here (called per read, with the
    // connection open).
    virtual TKeyTrust KeyTrust() = 0;
    // What an operator reads when `op` failed with `error`.
    virtual QString FailureMessage(TStoreOperation op, const QSqlError& error) const = 0;

    // Open, at the current schema; throws ERecordStoreError.
    QSqlDatabase& Database(TStoreOperation op);
    // A write transaction, taken at once (SQLite would otherwise take its
    // write lock only at the first write, and could then fail at once).
    QSqlError BeginWrite();
    // Closes the connection, then throws FailureMessage(op, error).
    [[noreturn]] void Fail(TStoreOperation op, const QSqlError& error);
    [[noreturn]] void FailRolledBack(TStoreOperation op, const QSqlError& error);

    // The row columns in the order RowFrom reads them, the JSON last; each
    // after `table` and a dot when given.
    static QString RowColumns(bool withJson, const QString& table = {});
    static TRecordRow RowFrom(const QSqlQuery& query, bool withJson);
    // The row checked: TRecordCheck and its integrity in short.
    // A statement error for what a row holds (see Append).
    bool IsRefusal(const QSqlError& error) const;
    static TFoundRecord Checked(const TRecordRow& row, bool withJson, const TKeyTrust& trust);

private:
    // Each leaves its queries behind before a failure closes the connection.
    QSqlError Insert(QSqlQuery& insert, const TRecordRow& row, bool& inserted);
    QSqlError InsertAll(QSqlDatabase& db, const QList<TRecordRow>& rows, TAppended& appended);
    std::optional<TRecordRow> ReadRow(QSqlDatabase& db, const QString& id, QSqlError& error);
    // Sets SupersededBy of the records that a correction names.
    void AddCorrections(QSqlDatabase& db, QList<TFoundRecord>& found);

    const TSqlDialect FDialect;
    const QString FConnectionName;
    QSqlDatabase FDb;
    bool FOpen = false;
};
