// The administrator's script data/records-postgresql.sql on the test's own
// server: the schema the console would make, and a station role that may add
// and read records and do nothing else.
#include "PgServer.h"
#include "RecordColumns.h"
#include "RecordSamples.h"
#include "RecordCheck.h"
#include "RecordSchema.h"
#include "PostgresRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QtTest>

namespace {

// One database shared by the slots, run in declaration order: the single record
// stationAddsAndReads saves is what stationMayNotChange and scriptRunsAgain check later.
const QString Line = QStringLiteral("line");
const QString Station = QStringLiteral("station07");

// What makes up the schema: columns with types, collations and nullability;
// indexes; constraints; the version.
const QString SchemaQuery = QStringLiteral(
    "SELECT table_name, column_name, data_type, coalesce(collation_name, ''), is_nullable "
    "FROM information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, ordinal_position;"
    "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname;"
    "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
    "WHERE connamespace = 'public'::regnamespace ORDER BY conname;"
    "SELECT version FROM calibration_schema_version ORDER BY version;"
    "SELECT proname, prosecdef, proconfig, prosrc FROM pg_proc WHERE pronamespace = 'public'::regnamespace;"
    "SELECT tgname, pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal ORDER BY tgname;");

}  // namespace

class TestRoles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stationAddsAndReads();
    void stationMayNotChange_data();
    void stationMayNotChange();
    void scriptIsTheSchema();
    void scriptRunsAgain();

private:
    TPgServer FServer;
    // Filled in initTestCase and given its signed fields in stationAddsAndReads, so it then
    // matches the one row on the server.
    TStoredRecord FRecord;
    QTemporaryDir FFolder;
    // Made in initTestCase once FFolder has been checked.
    std::unique_ptr<TStationKey> FKey;
};

void TestRoles::initTestCase()
{
    QVERIFY2(FServer.Start(), qPrintable(FServer.Error()));
    QVERIFY(FServer.CreateDatabase(Line));
    QVERIFY2(FServer.RunFile(Line, QStringLiteral(RECORDS_SQL)), qPrintable(FServer.Error()));
    // The login gets its rights only through membership in scales_station, which the script set
    // up.
    QVERIFY2(FServer.Psql(Line, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE scales_station;").arg(Station)),
             qPrintable(FServer.Error()));
    FRecord = SampleRecord(QStringLiteral("R"), 1);
    // A "fail" verdict lets stationMayNotChange see whether an UPDATE to "pass" got through.
    FRecord.Verdict = QStringLiteral("fail");
    FRecord.CanonicalJson = SampleJson(FRecord, QStringLiteral("样本 1"));
    FRecord.Sha256.clear();
    QVERIFY(FFolder.isValid());
    FKey = std::make_unique<TStationKey>(TStationKey::LoadOrCreate(FFolder.filePath(QStringLiteral("station-key"))));
    // The administrator registers the station "R" and its key for the login.
    QVERIFY2(FServer.Psql(Line, QStringLiteral("INSERT INTO station_logins VALUES ('%1', 'R', '%2');")
                                    .arg(Station, FKey->PublicKeyHex())),
             qPrintable(FServer.Error()));
}

// The console connected as the station finds the schema in place and
// creates nothing.
void TestRoles::stationAddsAndReads()
{
    TPostgresRecordStore store(FServer.ConnInfo(Line, Station));
    store.SetSigningKey(*FKey);
    store.Save(FRecord);
    // Adds to the expected record the digest, key and signature the store gives what it saves, so
    // it can be compared with the fetched row.
    FRecord.Sha256 = Sha256Hex(FRecord.CanonicalJson);
    FRecord.PublicKey = FKey->PublicKeyHex();
    FRecord.Signature = FKey->SignHex(FRecord.CanonicalJson);
    const std::optional<TFoundRecord> back = store.Fetch(FRecord.Id);
    QVERIFY(back);
    // Who and when are the server's.
    QCOMPARE(back->Record.InsertedBy, Station);
    QVERIFY(back->Record.ReceivedMs > 0);
    TStoredRecord sent = back->Record;
    // InsertedBy and ReceivedMs come from the server, so they are cleared before the comparison
    // with what was sent.
    sent.InsertedBy.clear();
    sent.ReceivedMs = 0;
    QCOMPARE(sent, FRecord);
    QCOMPARE(back->Integrity, TRecordIntegrity::Intact);
    QCOMPARE(CheckWord(back->Check), QStringLiteral("已校验"));
    // The later slots rely on this being the only row.
    QCOMPARE(store.Count({}), 1);
}

void TestRoles::stationMayNotChange_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("UPDATE a record") << QStringLiteral("UPDATE calibration_records SET verdict = 'pass'");
    QTest::newRow("DELETE a record") << QStringLiteral("DELETE FROM calibration_records");
    QTest::newRow("TRUNCATE") << QStringLiteral("TRUNCATE calibration_records");
    QTest::newRow("DROP the table") << QStringLiteral("DROP TABLE calibration_records");
    QTest::newRow("ALTER the table") << QStringLiteral("ALTER TABLE calibration_records DROP COLUMN row_sha256");
    QTest::newRow("change the version") << QStringLiteral("UPDATE calibration_schema_version SET version = 2");
    QTest::newRow("add a version") << QStringLiteral("INSERT INTO calibration_schema_version VALUES (2, 0)");
    QTest::newRow("a table of its own") << QStringLiteral("CREATE TABLE mine (x integer)");
    QTest::newRow("register itself") << QStringLiteral("INSERT INTO station_logins VALUES ('station07', 'X', '%1')")
                                             .arg(QString(64, QLatin1Char('a')));
    QTest::newRow("change a registration") << QStringLiteral("UPDATE station_logins SET station = 'X'");
    QTest::newRow("replace the check") << QStringLiteral(
        "CREATE OR REPLACE FUNCTION calibration_records_check() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$");
    QTest::newRow("turn the check off") << QStringLiteral("ALTER TABLE calibration_records DISABLE TRIGGER ALL");
}

void TestRoles::stationMayNotChange()
{
    QFETCH(QString, sql);
    // Runs the statement as the station login; it must be refused.
    QVERIFY(!FServer.Psql(Line, sql + QLatin1Char(';'), nullptr, Station));
    // Refused grants say "permission denied", and changes to objects another role owns say "must
    // be owner"; any other failure does not count.
    QVERIFY2(FServer.Error().contains(QLatin1String("permission denied")) ||
                 FServer.Error().contains(QLatin1String("must be owner")),
             qPrintable(FServer.Error()));
    // Checked after every statement: the record keeps its verdict and the schema version is
    // unchanged, so nothing went through.
    QCOMPARE(FServer.Value(Line, QStringLiteral("SELECT verdict FROM calibration_records")), QStringLiteral("fail"));
    QCOMPARE(FServer.Value(Line, QStringLiteral("SELECT max(version) FROM calibration_schema_version")),
             QString::number(RecordsSchemaVersion));
}

// A database the console set up itself and one from the script hold the
// same tables, indexes and constraints.
void TestRoles::scriptIsTheSchema()
{
    const QString migrated = QStringLiteral("migrated");
    QVERIFY(FServer.CreateDatabase(migrated));
    // A store on the owner's connection to an empty database makes the console lay down its own
    // schema; the temporary is gone at the end of the statement.
    TPostgresRecordStore(FServer.ConnInfo(migrated)).Count({});
    QString fromScript;
    QString fromConsole;
    QVERIFY2(FServer.Psql(Line, SchemaQuery, &fromScript), qPrintable(FServer.Error()));
    QVERIFY2(FServer.Psql(migrated, SchemaQuery, &fromConsole), qPrintable(FServer.Error()));
    // Keeps the comparison from passing on two outputs that are both empty.
    QVERIFY(fromScript.contains(QLatin1String("calibration_records_serial")));
    QCOMPARE(fromScript, fromConsole);
}

void TestRoles::scriptRunsAgain()
{
    // The script runs again over its own schema with a row in place: it must succeed, keep the
    // row, and still keep the station from deleting.
    QVERIFY2(FServer.RunFile(Line, QStringLiteral(RECORDS_SQL)), qPrintable(FServer.Error()));
    QCOMPARE(FServer.Value(Line, QStringLiteral("SELECT count(*) FROM calibration_records")), QStringLiteral("1"));
    QVERIFY(!FServer.Psql(Line, QStringLiteral("DELETE FROM calibration_records;"), nullptr, Station));
}

SCALES_TEST_CLASS("roles", TestRoles);

#include "tst_roles.moc"
