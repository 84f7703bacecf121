/*
 * Runs the records' queries over one named Qt SQL connection that subclasses configure. Database
 * opens the connection on first use, or after any failure, and brings the schema current; Fail
 * closes it so that the next call connects again. Writes take a transaction through BeginWrite,
 * insert with ON CONFLICT DO NOTHING, then compare any id already held against the new row to tell
 * a repeat from a conflict. Reads build their WHERE from the filter, page newest first, check each
 * row's digests and signature, and mark which records a later correction names. Subclasses supply
 * OpenDatabase, KeyTrust and FailureMessage, and may replace Sign and AfterInsert.
 */
#include "SqlRecordStore.h"

#include "RecordRefused.h"
#include "ERecordStoreError.h"
#include "RecordCheck.h"
#include "RecordColumns.h"
#include "RecordWhere.h"

#include <QAtomicInteger>
#include <QHash>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

namespace {

// A process-wide atomic counter gives every store its own connection name, the first being
// "scales-records-1", so two stores never replace each other's registered connection.
QString NextConnectionName()
{
    static QAtomicInteger<quint64> count;
    return QStringLiteral("scales-records-%1").arg(++count);
}

const char* DriverOf(TSqlDialect dialect)
{
    return dialect == TSqlDialect::Postgres ? "QPSQL" : "QSQLITE";
}

// Insert binds its fourteen placeholders positionally in this column order. A duplicate id affects
// no row instead of failing, which Insert reports through numRowsAffected. inserted_by and
// received_ms are not written here.
const QString InsertRow = QStringLiteral(
    "INSERT INTO calibration_records (id, supersedes, serial_number, operator, station, accuracy_class, verdict, "
    "started_ms, ended_ms, canonical_json, json_sha256, row_sha256, signature, public_key) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING");

// A NULL of the text type: QVariant(QString()) is not null in Qt 6.
QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

}  // namespace

// Nothing connects here; the first Database call registers and opens the connection.
TSqlRecordStore::TSqlRecordStore(TSqlDialect dialect) : FDialect(dialect), FConnectionName(NextConnectionName()) {}

// The member handle is released before removeDatabase, since Qt warns about a connection still in
// use while a QSqlDatabase refers to it.
TSqlRecordStore::~TSqlRecordStore()
{
    if (!FDb.isValid())
        return;
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

// The connection stays registered, so Database reopens it without addDatabase. Clearing FOpen
// makes the next operation open and migrate again.
void TSqlRecordStore::Close()
{
    if (FDb.isValid())
        FDb.close();
    FOpen = false;
}

QSqlError TSqlRecordStore::AfterInsert(QSqlDatabase&, const QString&)
{
    return {};
}

void TSqlRecordStore::Sign(TStoredRecord&) {}

// Once FOpen is set, later calls return at once. Otherwise every call opens and migrates again, so
// a server back or a file made writable is picked up. The catch also covers errors thrown straight
// from OpenDatabase or MigrateRecords, such as a schema newer than this program, leaving the store
// closed.
QSqlDatabase& TSqlRecordStore::Database(TStoreOperation op)
{
    if (FOpen)
        return FDb;
    if (!FDb.isValid()) {
        if (!QSqlDatabase::isDriverAvailable(QLatin1String(DriverOf(FDialect))))
            throw ERecordStoreError(
                FDialect == TSqlDialect::Postgres
                    ? QCoreApplication::translate("Records", "PostgreSQL 的 Qt 驱动未安装（libqt6sql6-psql）")
                    : QCoreApplication::translate("Records", "SQLite 的 Qt 驱动未安装（libqt6sql6-sqlite）"));
        // Runs only once per store, because Close keeps FDb valid.
        FDb = QSqlDatabase::addDatabase(QLatin1String(DriverOf(FDialect)), FConnectionName);
    }
    try {
        if (const QSqlError e = OpenDatabase(FDb); e.isValid())
            Fail(op, e);
        if (const QSqlError e = MigrateRecords(FDb, FDialect); e.isValid())
            Fail(op, e);
    } catch (...) {
        Close();
        throw;
    }
    FOpen = true;
    return FDb;
}

QSqlError TSqlRecordStore::BeginWrite()
{
    if (FDialect == TSqlDialect::Sqlite) {
        QSqlQuery begin(FDb);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return begin.lastError();
        return {};
    }
    // PostgreSQL has no deferred lock to avoid, so the driver's own transaction is enough.
    if (!FDb.transaction())
        return FDb.lastError();
    return {};
}

// The message is built while the connection is still as the error left it; only then is it closed.
void TSqlRecordStore::Fail(TStoreOperation op, const QSqlError& error)
{
    const QString message = FailureMessage(op, error);
    Close();
    throw ERecordStoreError(message);
}

void TSqlRecordStore::FailRolledBack(TStoreOperation op, const QSqlError& error)
{
    // A connection the server dropped has no transaction left to end.
    if (FDb.isOpen())
        FDb.rollback();
    Fail(op, error);
}

// Positions 0 to 14 are the ones RowFrom reads, with canonical_json at 15 only when withJson is
// true, so the two must change together. For example, RowColumns(false, "r") gives "r.id,
// r.supersedes, …, r.received_ms".
QString TSqlRecordStore::RowColumns(bool withJson, const QString& table)
{
    QStringList columns = {QStringLiteral("id"),         QStringLiteral("supersedes"),  QStringLiteral("serial_number"),
                           QStringLiteral("operator"),   QStringLiteral("station"),     QStringLiteral("accuracy_class"),
                           QStringLiteral("verdict"),    QStringLiteral("started_ms"),  QStringLiteral("ended_ms"),
                           QStringLiteral("json_sha256"), QStringLiteral("row_sha256"), QStringLiteral("signature"),
                           QStringLiteral("public_key"), QStringLiteral("inserted_by"), QStringLiteral("received_ms")};
    if (withJson)
        columns << QStringLiteral("canonical_json");
    if (!table.isEmpty()) {
        for (QString& c : columns)
            c.prepend(table + QLatin1Char('.'));
    }
    return columns.join(QStringLiteral(", "));
}

// Serial number, operator and station are unescaped, undoing the EscapeColumnText that Insert
// applied. NULL columns read back as an empty string or 0.
TRecordRow TSqlRecordStore::RowFrom(const QSqlQuery& query, bool withJson)
{
    TRecordRow row;
    TStoredRecord& r = row.Record;
    r.Id = query.value(0).toString();
    r.Supersedes = query.value(1).toString();
    r.SerialNumber = UnescapeColumnText(query.value(2).toString());
    r.Operator = UnescapeColumnText(query.value(3).toString());
    r.Station = UnescapeColumnText(query.value(4).toString());
    r.AccuracyClass = query.value(5).toString();
    r.Verdict = query.value(6).toString();
    r.StartedMs = query.value(7).toLongLong();
    r.EndedMs = query.value(8).toLongLong();
    r.Sha256 = query.value(9).toString();
    row.RowSha256 = query.value(10).toString();
    r.Signature = query.value(11).toString();
    r.PublicKey = query.value(12).toString();
    r.InsertedBy = query.value(13).toString();
    r.ReceivedMs = query.value(14).toLongLong();
    if (withJson)
        r.CanonicalJson = query.value(15).toByteArray();
    return row;
}

// Without the JSON, only the listed columns can be checked against the row digest, so the key
// trust goes unused.
TFoundRecord TSqlRecordStore::Checked(const TRecordRow& row, bool withJson, const TKeyTrust& trust)
{
    TFoundRecord found{row.Record, TRecordIntegrity::Unchecked, {}};
    found.Check = withJson ? CheckRecord(row.Record, row.RowSha256, trust) : CheckListed(row.Record, row.RowSha256);
    found.Integrity = ::IntegrityOf(found.Check);
    return found;
}

// Empty supersedes, signature and public key are stored as NULL. An uncorrected record then never
// matches the "supersedes IN (…)" of AddCorrections.
QSqlError TSqlRecordStore::Insert(QSqlQuery& insert, const TRecordRow& row, bool& inserted)
{
    const TStoredRecord& r = row.Record;
    insert.addBindValue(r.Id);
    insert.addBindValue(TextOrNull(r.Supersedes));
    insert.addBindValue(EscapeColumnText(r.SerialNumber));
    insert.addBindValue(EscapeColumnText(r.Operator));
    insert.addBindValue(EscapeColumnText(r.Station));
    insert.addBindValue(r.AccuracyClass);
    insert.addBindValue(r.Verdict);
    insert.addBindValue(r.StartedMs);
    insert.addBindValue(r.EndedMs);
    insert.addBindValue(r.CanonicalJson);
    insert.addBindValue(r.Sha256);
    insert.addBindValue(row.RowSha256);
    insert.addBindValue(TextOrNull(r.Signature));
    insert.addBindValue(TextOrNull(r.PublicKey));
    if (!insert.exec())
        return insert.lastError();
    // The count is 1 for a new row and 0 when ON CONFLICT skipped an id already held.
    inserted = insert.numRowsAffected() == 1;
    return {};
}

// The first pass inserts every row; ids found held are compared afterwards inside the same
// transaction. With A new and B held with identical JSON and signature, the result is Added 1,
// Stored [A, B], Conflicts []. If B's JSON differed, it would be Stored [A], Conflicts [B]. A
// failure on any row returns at once, and the caller rolls back.
QSqlError TSqlRecordStore::InsertAll(QSqlDatabase& db, const QList<TRecordRow>& rows, TAppended& appended)
{
    QSqlQuery insert(db);
    if (!insert.prepare(InsertRow))
        return insert.lastError();
    QList<const TRecordRow*> held;
    for (const TRecordRow& row : rows) {
        bool inserted = false;
        if (const QSqlError e = Insert(insert, row, inserted); e.isValid())
            return e;
        if (inserted) {
            ++appended.Added;
            appended.Stored << row.Record.Id;
        } else {
            // These pointers refer into `rows`, which outlives this call.
            held << &row;
        }
    }
    // An id held already is this record only if the JSON and signature are
    // the same: another login may have put its own row under a waiting id.
    for (const TRecordRow* row : held) {
        QSqlError error;
        const std::optional<TRecordRow> there = ReadRow(db, row->Record.Id, error);
        if (error.isValid())
            return error;
        // A held id that cannot be read back also counts as a conflict.
        if (there && there->Record.Sha256 == row->Record.Sha256 && there->Record.Signature == row->Record.Signature &&
            there->Record.CanonicalJson == row->Record.CanonicalJson)
            appended.Stored << row->Record.Id;
        else
            appended.Conflicts << row->Record.Id;
    }
    return {};
}

// Both a missing id and a failure return nullopt, so callers check `error` first. The result of
// prepare is not checked; a failed prepare shows up as the exec error.
std::optional<TRecordRow> TSqlRecordStore::ReadRow(QSqlDatabase& db, const QString& id, QSqlError& error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM calibration_records WHERE id = ?").arg(RowColumns(true)));
    query.addBindValue(id);
    if (!query.exec()) {
        error = query.lastError();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return RowFrom(query, true);
}

// The caller's digests are not trusted: the JSON digest is recomputed, and the row digest is taken
// with InsertedBy cleared and ReceivedMs set to 0. The connection is opened before Sign runs.
void TSqlRecordStore::Save(const TStoredRecord& record)
{
    if (const QString problem = RecordProblem(record); !problem.isEmpty())
        throw ERecordStoreError(problem);
    TRecordRow row{record, {}};
    row.Record.Sha256 = Sha256Hex(record.CanonicalJson);
    row.Record.InsertedBy.clear();
    row.Record.ReceivedMs = 0;
    row.RowSha256 = RowDigest(row.Record);

    QSqlDatabase& db = Database(TStoreOperation::Save);
    // A record that arrives signed keeps its own signature.
    if (row.Record.Signature.isEmpty())
        Sign(row.Record);
    if (const QSqlError e = BeginWrite(); e.isValid())
        Fail(TStoreOperation::Save, e);
    TAppended appended;
    if (const QSqlError e = InsertAll(db, {row}, appended); e.isValid())
        FailRolledBack(TStoreOperation::Save, e);
    // The transaction wrote nothing, so it is rolled back after the read. InsertedBy and
    // ReceivedMs are copied from the new row so that only the record's own fields are compared.
    // Saving the same record twice therefore returns quietly, while different content under the id
    // throws.
    if (appended.Added == 0) {
        // Saved before: the same record again is no change, another one
        // under its id is not taken.
        QSqlError error;
        const std::optional<TRecordRow> held = ReadRow(db, record.Id, error);
        if (error.isValid())
            FailRolledBack(TStoreOperation::Save, error);
        db.rollback();
        TStoredRecord stored = held ? held->Record : TStoredRecord();
        stored.InsertedBy = row.Record.InsertedBy;
        stored.ReceivedMs = row.Record.ReceivedMs;
        if (!held || stored != row.Record)
            throw ERecordStoreError(
                QCoreApplication::translate("Records", "记录 %1 已经保存过，内容不同；保存过的记录不能改写").arg(record.Id));
        return;
    }
    // A failure here or at commit rolls back, so the row is never kept without AfterInsert's work.
    if (const QSqlError e = AfterInsert(db, record.Id); e.isValid())
        FailRolledBack(TStoreOperation::Save, e);
    if (!db.commit())
        FailRolledBack(TStoreOperation::Save, db.lastError());
}

// An empty list returns before any connection is made.
TSqlRecordStore::TAppended TSqlRecordStore::Append(const QList<TRecordRow>& rows)
{
    TAppended appended;
    if (rows.isEmpty())
        return appended;
    QSqlDatabase& db = Database(TStoreOperation::Push);
    if (const QSqlError e = BeginWrite(); e.isValid())
        Fail(TStoreOperation::Push, e);
    if (const QSqlError e = InsertAll(db, rows, appended); e.isValid()) {
        // A refusal throws ERecordRefused and keeps the connection open, whereas FailRolledBack
        // would close it.
        if (IsRefusal(e)) {
            // The connection is sound: only this transaction ends.
            db.rollback();
            throw ERecordRefused(FailureMessage(TStoreOperation::Push, e));
        }
        FailRolledBack(TStoreOperation::Push, e);
    }
    if (!db.commit())
        FailRolledBack(TStoreOperation::Push, db.lastError());
    return appended;
}

// A SQLite error is never a refusal, so any SQLite failure closes the connection. For example,
// "23514" (check_violation) is a refusal, while "08006" (connection failure) and "42501"
// (insufficient privilege) are not.
bool TSqlRecordStore::IsRefusal(const QSqlError& error) const
{
    // SQLSTATE classes of what a row holds: data exception, integrity
    // constraint (the insert check raises check_violation), program limit
    // (an index row too large). A lost connection, a privilege or a full
    // disk is none of them: every record would fail alike.
    if (FDialect != TSqlDialect::Postgres || error.type() != QSqlError::StatementError)
        return false;
    const QString state = error.nativeErrorCode();
    return state.size() == 5 &&
           (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
            state.startsWith(QLatin1String("54")));
}

// Pages are ordered by (started_ms, id), newest first. With After set, the row comparison
// continues just past the previous page's last row: for After = {1000, "x"}, it returns rows with
// started_ms below 1000, or equal to 1000 with id below "x". Values are bound in the order the
// placeholders appear: filter values, After's pair, the limit, then the offset. The offset is used
// only without After. A limit of zero or less returns nothing without connecting.
QList<TFoundRecord> TSqlRecordStore::Find(const TRecordFilter& filter, const TRecordPage& page)
{
    if (page.Limit <= 0)
        return {};
    QSqlDatabase& db = Database(TStoreOperation::Read);
    TWhere where = WhereOf(filter);
    if (page.After) {
        where.Conditions << QStringLiteral("(started_ms, id) < (?, ?)");
        where.Values << page.After->StartedMs << page.After->Id;
    }
    QString sql = QStringLiteral("SELECT %1 FROM calibration_records%2 ORDER BY started_ms DESC, id DESC LIMIT ?")
                      .arg(RowColumns(page.bWithJson), where.Text());
    where.Values << page.Limit;
    if (!page.After && page.Offset > 0) {
        sql += QStringLiteral(" OFFSET ?");
        where.Values << page.Offset;
    }

    // Key trust is fetched only when rows carry JSON, the only case Checked uses it.
    const TKeyTrust trust = page.bWithJson ? KeyTrust() : TKeyTrust();
    QList<TFoundRecord> found;
    QSqlError error;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.prepare(sql)) {
            BindAll(query, where.Values);
            if (query.exec()) {
                while (query.next()) {
                    found.append(Checked(RowFrom(query, page.bWithJson), page.bWithJson, trust));
                }
            }
        }
        // This holds the error of whichever of prepare, exec or next failed, and is empty when all
        // succeeded.
        error = query.lastError();
    }
    if (error.isValid())
        Fail(TStoreOperation::Read, error);
    AddCorrections(db, found);
    return found;
}

// A single query covers the whole page, with one placeholder per found id. The hash maps each
// returned supersedes value back to its record. With A corrected by B (started 100) and C (started
// 200), the ascending order assigns B and then C, so SupersededBy ends as C.
void TSqlRecordStore::AddCorrections(QSqlDatabase& db, QList<TFoundRecord>& found)
{
    if (found.isEmpty())
        return;
    QHash<QString, TFoundRecord*> byId;
    QStringList marks;
    QVariantList ids;
    for (TFoundRecord& f : found) {
        byId.insert(f.Record.Id, &f);
        marks << QStringLiteral("?");
        ids << f.Record.Id;
    }
    QSqlError error;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.prepare(QStringLiteral("SELECT supersedes, id FROM calibration_records WHERE supersedes IN (%1) "
                                         "ORDER BY started_ms, id")
                              .arg(marks.join(u','))))
        {
            BindAll(query, ids);
            if (query.exec()) {
                // Of several corrections, the newest names the record's last word.
                while (query.next())
                    if (TFoundRecord* f = byId.value(query.value(0).toString()))
                        f->SupersededBy = query.value(1).toString();
            }
        }
        error = query.lastError();
    }
    if (error.isValid())
        Fail(TStoreOperation::Read, error);
}

// Uses the same WHERE as Find, with no paging, so the count matches the pages' total.
qint64 TSqlRecordStore::Count(const TRecordFilter& filter)
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    const TWhere where = WhereOf(filter);
    qint64 count = 0;
    QSqlError error;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.prepare(QStringLiteral("SELECT count(*) FROM calibration_records") + where.Text())) {
            BindAll(query, where.Values);
            if (query.exec() && query.next())
                count = query.value(0).toLongLong();
        }
        error = query.lastError();
    }
    if (error.isValid())
        Fail(TStoreOperation::Read, error);
    return count;
}

// An unknown id gives nullopt, while a read failure throws. The one-element list lets
// AddCorrections set SupersededBy here as for Find.
std::optional<TFoundRecord> TSqlRecordStore::Fetch(const QString& id)
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlError error;
    const std::optional<TRecordRow> row = ReadRow(db, id, error);
    if (error.isValid())
        Fail(TStoreOperation::Read, error);
    if (!row)
        return std::nullopt;
    QList<TFoundRecord> found{Checked(*row, true, KeyTrust())};
    AddCorrections(db, found);
    return found.first();
}
