/*
 * Creates and upgrades the records tables of a SQLite station file or of the shared PostgreSQL
 * database from one list of steps. MigrateRecords reads the version from
 * calibration_schema_version. When that version is behind, it takes a write lock, reads again,
 * runs MigrationStatements for each missing step, records each step in the same transaction, and
 * commits once at the end. On PostgreSQL, step 2 also installs the trigger whose body
 * InsertCheckFunction returns, which vets every inserted row on the server. A database newer than
 * RecordsSchemaVersion is left untouched: FailNewer throws.
 */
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

// The same SQL serves both back ends with these spellings filled in: the "C" collation on
// PostgreSQL, SQLite's own type names otherwise.
TTypes TypesOf(TSqlDialect dialect)
{
    if (dialect == TSqlDialect::Postgres)
        return {"TEXT COLLATE \"C\"", "BIGINT", "BYTEA"};
    return {"TEXT", "INTEGER", "BLOB"};
}

// Any number that is this program's: the lock migrations take on PostgreSQL.
constexpr qint64 MigrationLock = 0x5CA1E5'2ECD;

// An invalid QSqlError means success, so callers test isValid.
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
    // A file or database with no version table reads as version 0, so every step runs.
    if (!query.value(0).toBool()) {
        version = 0;
        return {};
    }
    // The highest step recorded is the version, and coalesce keeps an empty table at 0.
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM calibration_schema_version")) || !query.next())
        return query.lastError();
    version = query.value(0).toInt();
    return {};
}

// Throws ERecordStoreError with a translated message that names both versions.
[[noreturn]] void FailNewer(int version)
{
    throw ERecordStoreError(QCoreApplication::translate("Records", "记录数据库的结构版本 %1 比本程序的 %2 新，请更新本程序")
                                .arg(version)
                                .arg(RecordsSchemaVersion));
}

}  // namespace

// `version` is the step being applied, not the current version: 1 gives the base tables, 2 the
// signing columns, and any other number an empty list.
QStringList MigrationStatements(TSqlDialect dialect, int version)
{
    const TTypes t = TypesOf(dialect);
    QStringList steps;
    if (version == 1) {
        steps << QStringLiteral("CREATE TABLE calibration_schema_version ("
                                "version INTEGER PRIMARY KEY, applied_ms %1 NOT NULL)")
                     .arg(QLatin1String(t.Integer));
        // The CHECK lists are the same class and verdict values that RecordProblem accepts before
        // a save.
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
        // Orders a page by start time, then id, when no serial prefix narrows the list.
        steps << QStringLiteral("CREATE INDEX calibration_records_started ON calibration_records (started_ms, id)");
        // The station's file only: what is still to go to the shared database.
        if (dialect == TSqlDialect::Sqlite)
            steps << QStringLiteral("CREATE TABLE calibration_outbox (id TEXT PRIMARY KEY)");
    }
    // The added columns are nullable, so step 2 applies to a table that already holds rows.
    if (version == 2) {
        // Rows of version 1 keep NULL: they were never signed, and nobody
        // knows who inserted them when.
        for (const char* column : {"signature", "public_key", "inserted_by"})
            steps << QStringLiteral("ALTER TABLE calibration_records ADD COLUMN %1 %2")
                         .arg(QLatin1String(column), QLatin1String(t.Text));
        // On PostgreSQL, the trigger's function fills received_ms from the server's clock.
        steps << QStringLiteral("ALTER TABLE calibration_records ADD COLUMN received_ms %1").arg(QLatin1String(t.Integer));
        if (dialect == TSqlDialect::Sqlite) {
            // A record the server refused (or holds another record under its
            // id) waits set aside with the reason, until the server's rules
            // change (its schema version).
            steps << QStringLiteral("ALTER TABLE calibration_outbox ADD COLUMN refused TEXT");
            steps << QStringLiteral("ALTER TABLE calibration_outbox ADD COLUMN refused_rules INTEGER");
            steps << QStringLiteral("ALTER TABLE calibration_outbox ADD COLUMN refused_ms INTEGER");
        } else {
            // On the shared database, each login is bound to the stations and keys it may sign
            // for; the CHECK admits only 64 lower-case hex digits.
            steps << QStringLiteral("CREATE TABLE station_logins ("
                                    "login TEXT COLLATE \"C\" NOT NULL, "
                                    "station TEXT COLLATE \"C\" NOT NULL, "
                                    "public_key TEXT COLLATE \"C\" NOT NULL CHECK (public_key ~ '^[0-9a-f]{64}$'), "
                                    "PRIMARY KEY (login, station, public_key))");
            // The function comes before the trigger because the trigger names it; CREATE OR
            // REPLACE also lets the function be installed again on its own.
            steps << InsertCheckFunction();
            // BEFORE INSERT lets the function change NEW, so the server's inserted_by and
            // received_ms are what gets stored, and any exception it raises aborts the insert.
            steps << QStringLiteral("CREATE TRIGGER calibration_records_check BEFORE INSERT ON calibration_records "
                                    "FOR EACH ROW EXECUTE FUNCTION calibration_records_check()");
        }
    }
    return steps;
}

// Runs on every insert, in this order. It stamps the login and the server's time, then refuses
// with check_violation a JSON over 1048576 bytes, an over-long column, a json_sha256 that is not
// its JSON's, a malformed row digest, or a missing signature or key. The JSON is parsed in its own
// block, so any cast or type failure becomes the one "not a calibration record" refusal. An
// incomplete record, or one with verdict none, must carry the verdict column incomplete. Logins
// that are not superusers also need the station and key registered, and may correct only a record
// of the same serial number that they inserted.
QString InsertCheckFunction()
{
    // Whatever the station sends: who and when come from the server; the
    // columns must be the JSON's; the station and key those registered for
    // the login. session_user is the login even inside SECURITY DEFINER.
    return QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION calibration_records_check() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $check$
DECLARE
    j jsonb;
    verdict text;
    started bigint;
    ended bigint;
BEGIN
    NEW.inserted_by := session_user;
    NEW.received_ms := (extract(epoch FROM clock_timestamp()) * 1000)::bigint;
    IF octet_length(NEW.canonical_json) > 1048576 THEN
        RAISE EXCEPTION 'record refused: its JSON has % bytes, more than 1048576', octet_length(NEW.canonical_json)
            USING ERRCODE = 'check_violation';
    END IF;
    IF char_length(NEW.id) > 36 OR char_length(NEW.supersedes) > 36 OR char_length(NEW.serial_number) > 128
       OR char_length(NEW.operator) > 128 OR char_length(NEW.station) > 510 OR char_length(NEW.json_sha256) > 64
       OR char_length(NEW.row_sha256) > 64 OR char_length(NEW.signature) > 128 OR char_length(NEW.public_key) > 64 THEN
        RAISE EXCEPTION 'record refused: a column is longer than a record''s' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.json_sha256 IS DISTINCT FROM encode(sha256(NEW.canonical_json), 'hex') THEN
        RAISE EXCEPTION 'record refused: json_sha256 is not the SHA-256 of its JSON' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.row_sha256 !~ '^[0-9a-f]{64}$' THEN
        RAISE EXCEPTION 'record refused: row_sha256 is not a SHA-256' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.signature IS NULL OR NEW.signature !~ '^[0-9a-f]{128}$' OR NEW.public_key IS NULL
       OR NEW.public_key !~ '^[0-9a-f]{64}$' THEN
        RAISE EXCEPTION 'record refused: it is not signed' USING ERRCODE = 'check_violation';
    END IF;
    BEGIN
        j := convert_from(NEW.canonical_json, 'UTF8')::jsonb;
        IF coalesce(jsonb_typeof(j) <> 'object' OR j->>'format' NOT IN ('1', '2')
           OR jsonb_typeof(j->'id') <> 'string' OR jsonb_typeof(j->'supersedes') <> 'string'
           OR jsonb_typeof(j->'serial') <> 'string' OR jsonb_typeof(j->'operator') <> 'string'
           OR jsonb_typeof(j->'station') <> 'string' OR jsonb_typeof(j->'class') <> 'string'
           OR jsonb_typeof(j->'verdict') <> 'string' OR jsonb_typeof(j->'complete') <> 'boolean'
           OR jsonb_typeof(j->'rows') <> 'array' OR jsonb_typeof(j->'zero') <> 'object'
           OR jsonb_typeof(j->'span') <> 'object' OR j->>'verdict' NOT IN ('pass', 'fail', 'none'), true) THEN
            RAISE EXCEPTION 'not a record';
        END IF;
        started := (j->>'start_utc_ms')::bigint;
        ended := (j->>'end_utc_ms')::bigint;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'record refused: its JSON is not a calibration record' USING ERRCODE = 'check_violation';
    END;
    verdict := CASE WHEN NOT (j->'complete')::boolean OR j->>'verdict' = 'none' THEN 'incomplete'
                    ELSE j->>'verdict' END;
    IF NEW.id IS DISTINCT FROM j->>'id' OR coalesce(NEW.supersedes, '') IS DISTINCT FROM j->>'supersedes'
       OR NEW.serial_number IS DISTINCT FROM replace(j->>'serial', '', '\')
       OR NEW.operator IS DISTINCT FROM replace(j->>'operator', '', '\')
       OR NEW.station IS DISTINCT FROM replace(j->>'station', '', '\')
       OR NEW.accuracy_class IS DISTINCT FROM j->>'class' OR NEW.verdict IS DISTINCT FROM verdict
       OR NEW.started_ms IS DISTINCT FROM started OR NEW.ended_ms IS DISTINCT FROM ended THEN
        RAISE EXCEPTION 'record refused: its columns are not those of its JSON' USING ERRCODE = 'check_violation';
    END IF;
    IF char_length(j->>'serial') > 64 OR char_length(j->>'operator') > 64 OR char_length(j->>'station') > 255 THEN
        RAISE EXCEPTION 'record refused: a text of the record is longer than a record''s' USING ERRCODE = 'check_violation';
    END IF;
    IF coalesce(ended < started OR started < 946684800000 OR ended > NEW.received_ms + 86400000, true) THEN
        RAISE EXCEPTION 'record refused: it ends before it starts or later than the server''s clock allows'
            USING ERRCODE = 'check_violation';
    END IF;
    -- A superuser can turn this trigger off at will: who may sign for which
    -- station binds the logins that cannot.
    IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) THEN
        IF NOT EXISTS (SELECT FROM station_logins s WHERE s.login = session_user AND s.station = NEW.station) THEN
            RAISE EXCEPTION 'record refused: station "%" is not registered for login "%"', NEW.station, session_user
                USING ERRCODE = 'check_violation';
        END IF;
        IF NOT EXISTS (SELECT FROM station_logins s WHERE s.login = session_user AND s.station = NEW.station
                       AND s.public_key = NEW.public_key) THEN
            RAISE EXCEPTION 'record refused: key % is not registered for station "%" and login "%"',
                NEW.public_key, NEW.station, session_user USING ERRCODE = 'check_violation';
        END IF;
        IF NEW.supersedes IS NOT NULL AND NOT EXISTS (
               SELECT FROM calibration_records r
               WHERE r.id = NEW.supersedes AND r.serial_number = NEW.serial_number
                 AND (r.inserted_by = session_user
                      OR (r.inserted_by IS NULL AND EXISTS (SELECT FROM station_logins s
                                                            WHERE s.login = session_user AND s.station = r.station)))) THEN
            RAISE EXCEPTION 'record refused: it corrects %, which is no record of serial number % inserted by login "%"',
                NEW.supersedes, NEW.serial_number, session_user USING ERRCODE = 'check_violation';
        END IF;
    END IF;
    RETURN NEW;
END
$check$)SQL");
}

// The first read, outside any lock, lets an up-to-date database return at once; the steps
// themselves run only under the lock.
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
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so a second process waits here rather
        // than at its first write.
        if (QSqlError e = Exec(db, QStringLiteral("BEGIN IMMEDIATE")); e.isValid())
            return e;
    } else {
        if (!db.transaction())
            return db.lastError();
        // The advisory lock is tied to this transaction and is released by the commit or rollback
        // below.
        if (QSqlError e = Exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLock)); e.isValid()) {
            db.rollback();
            return e;
        }
    }
    // Every failure after the lock rolls back, which undoes any steps already run and releases the
    // lock.
    const auto fail = [&db](QSqlError e) {
        db.rollback();
        return e;
    };
    if (QSqlError e = ReadVersion(db, dialect, version); e.isValid())
        return fail(e);
    if (version > RecordsSchemaVersion) {
        // The transaction is rolled back before throwing, so it and its lock do not stay open.
        db.rollback();
        FailNewer(version);
    }
    // Each missing step runs in turn: from version 0 with RecordsSchemaVersion 2, steps 1 and 2
    // run. If another process already finished, the loop is empty and only the commit runs.
    for (int step = version + 1; step <= RecordsSchemaVersion; ++step) {
        for (const QString& sql : MigrationStatements(dialect, step)) {
            if (QSqlError e = Exec(db, sql); e.isValid())
                return fail(e);
        }
        QSqlQuery mark(db);
        // The version row is written in the same transaction as its step, so a step and its mark
        // commit or roll back together.
        mark.prepare(QStringLiteral("INSERT INTO calibration_schema_version (version, applied_ms) VALUES (?, ?)"));
        mark.addBindValue(step);
        // applied_ms comes from this machine's clock, not the server's.
        mark.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (!mark.exec())
            return fail(mark.lastError());
    }
    // A failed commit is rolled back too, so the connection is not left inside the transaction.
    if (!db.commit())
        return fail(db.lastError());
    return {};
}
