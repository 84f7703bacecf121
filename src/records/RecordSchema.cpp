#include "RecordSchema.h"

#include "ERecordStoreError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The columns' types, each back end's spelling. PostgreSQL compares the text
// columns by code point ("C"), as SQLite does, so a serial number prefix is
// one index range on both.
struct TTypes {
    const char* Text;
    const char* Integer;
    const char* Bytes;
};

TTypes TypesOf(TSqlDialect dialect)
{
    if (dialect == TSqlDialect::Postgres)
        return {"TEXT COLLATE \"C\"", "BIGINT", "BYTEA"};
    return {"TEXT", "INTEGER", "BLOB"};
}

// Any number that is this program's: the lock migrations take on PostgreSQL.
constexpr qint64 MigrationLock = 0x5CA1E5'2ECD;

QSqlError Exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return query.lastError();
    return {};
}

// The version the database is at: 0 for one without the version table.
QSqlError ReadVersion(QSqlDatabase& db, TSqlDialect dialect, int& version)
{
    QSqlQuery query(db);
    const QString exists = dialect == TSqlDialect::Postgres
                               ? QStringLiteral("SELECT to_regclass('calibration_schema_version') IS NOT NULL")
                               : QStringLiteral("SELECT count(*) > 0 FROM sqlite_master "
                                                "WHERE type = 'table' AND name = 'calibration_schema_version'");
    if (!query.exec(exists) || !query.next())
        return query.lastError();
    if (!query.value(0).toBool()) {
        version = 0;
        return {};
    }
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM calibration_schema_version")) || !query.next())
        return query.lastError();
    version = query.value(0).toInt();
    return {};
}

[[noreturn]] void FailNewer(int version)
{
    throw ERecordStoreError(QCoreApplication::translate("Records", "记录数据库的结构版本 %1 比本程序的 %2 新，请更新本程序")
                                .arg(version)
                                .arg(RecordsSchemaVersion));
}

}  // namespace

QStringList MigrationStatements(TSqlDialect dialect, int version)
{
    const TTypes t = TypesOf(dialect);
    QStringList steps;
    if (version == 1) {
        steps << QStringLiteral("CREATE TABLE calibration_schema_version ("
                                "version INTEGER PRIMARY KEY, applied_ms %1 NOT NULL)")
                     .arg(QLatin1String(t.Integer));
        steps << QStringLiteral("CREATE TABLE calibration_records ("
                                "id %1 PRIMARY KEY, "
                                "supersedes %1, "
                                "serial_number %1 NOT NULL, "
                                "operator %1 NOT NULL, "
                                "station %1 NOT NULL, "
                                "accuracy_class %1 NOT NULL CHECK (accuracy_class IN ('III', 'IIII')), "
                                "verdict %1 NOT NULL CHECK (verdict IN ('pass', 'fail', 'incomplete')), "
                                "started_ms %2 NOT NULL, "
                                "ended_ms %2 NOT NULL, "
                                "canonical_json %3 NOT NULL, "
                                "json_sha256 %1 NOT NULL, "
                                "row_sha256 %1 NOT NULL)")
                     .arg(QLatin1String(t.Text), QLatin1String(t.Integer), QLatin1String(t.Bytes));
        // The id ends both so that a page's order (time, then id) comes
        // straight from the index.
        steps << QStringLiteral("CREATE INDEX calibration_records_serial ON calibration_records "
                                "(serial_number, started_ms, id)");
        steps << QStringLiteral("CREATE INDEX calibration_records_started ON calibration_records (started_ms, id)");
        // The station's file only: what is still to go to the shared database.
        if (dialect == TSqlDialect::Sqlite)
            steps << QStringLiteral("CREATE TABLE calibration_outbox (id TEXT PRIMARY KEY)");
    }
    return steps;
}

QSqlError MigrateRecords(QSqlDatabase& db, TSqlDialect dialect)
{
    int version = 0;
    if (QSqlError e = ReadVersion(db, dialect, version); e.isValid())
        return e;
    if (version > RecordsSchemaVersion)
        FailNewer(version);
    if (version == RecordsSchemaVersion)
        return {};

    // One writer at a time, then read again: another process may have done
    // the steps meanwhile. DDL is transactional on both back ends.
    if (dialect == TSqlDialect::Sqlite) {
        if (QSqlError e = Exec(db, QStringLiteral("BEGIN IMMEDIATE")); e.isValid())
            return e;
    } else {
        if (!db.transaction())
            return db.lastError();
        if (QSqlError e = Exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLock)); e.isValid()) {
            db.rollback();
            return e;
        }
    }
    const auto fail = [&db](QSqlError e) {
        db.rollback();
        return e;
    };
    if (QSqlError e = ReadVersion(db, dialect, version); e.isValid())
        return fail(e);
    if (version > RecordsSchemaVersion) {
        db.rollback();
        FailNewer(version);
    }
    for (int step = version + 1; step <= RecordsSchemaVersion; ++step) {
        for (const QString& sql : MigrationStatements(dialect, step)) {
            if (QSqlError e = Exec(db, sql); e.isValid())
                return fail(e);
        }
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("INSERT INTO calibration_schema_version (version, applied_ms) VALUES (?, ?)"));
        mark.addBindValue(step);
        mark.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (!mark.exec())
            return fail(mark.lastError());
    }
    if (!db.commit())
        return fail(db.lastError());
    return {};
}
