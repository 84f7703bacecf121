// The shared database as an audit trail, on the test's own server set up by
// data/records-postgresql.sql: every forgery a station login can try is
// refused with its reason; forgeries written behind the database's back
// (as its owner) or into a station's file are flagged by the check; a
// database and a station file of version 1 keep their records, which still
// verify.
#include "RecordRefused.h"
#include "ExpectThrow.h"
#include "PgServer.h"
#include "RecordCheck.h"
#include "RecordColumns.h"
#include "RecordSamples.h"
#include "RecordSchema.h"
#include "PostgresRecordStore.h"
#include "TSqliteRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

using TForge = std::function<void(TRecordRow& row, const QString& otherId)>;
// Registering the type lets each data row carry its own forgery as a QTest column.
Q_DECLARE_METATYPE(TForge)

namespace {

const QString Line = QStringLiteral("line");
const QString Login = QStringLiteral("station07");
const QString OtherLogin = QStringLiteral("station08");
const QString Station = QStringLiteral("QS-3");
const QString OtherStation = QStringLiteral("QS-4");
constexpr qint64 T0 = 1797400000000;
// Counts 365 days with no leap days; it only moves start times ten years past the server's clock.
constexpr qint64 YearMs = 365LL * 24 * 3600 * 1000;

// A row as a station's push sends it: signed, both digests worked out.
TRecordRow Signed(TStoredRecord r, const TStationKey& key)
{
    // The JSON digest and the signature are worked out over the current JSON, then RowDigest over
    // the whole record. Column changes made before this call give a consistent row; changes made
    // after it leave the digests stale.
    r.Sha256 = Sha256Hex(r.CanonicalJson);
    r.PublicKey = key.PublicKeyHex();
    r.Signature = key.SignHex(r.CanonicalJson);
    return {r, RowDigest(r)};
}

TStoredRecord Record(const QString& serial, const QString& station, const QString& verdict = QStringLiteral("pass"))
{
    // RecordWith built its JSON for a pass, so the JSON is rebuilt after the verdict is set, to
    // carry that verdict.
    TStoredRecord r = RecordWith(serial, QStringLiteral("李伟"), station, QStringLiteral("样本"), T0);
    r.Verdict = verdict;
    r.CanonicalJson = SampleJson(r, QStringLiteral("样本"));
    // The old digest covered the earlier JSON; callers either go through Signed or set it
    // themselves, as the version 1 tests do.
    r.Sha256.clear();
    return r;
}

// The JSON made again after the columns changed: a consistent forgery.
void Rewrite(TRecordRow& row, const TStationKey& key)
{
    row.Record.CanonicalJson = SampleJson(row.Record, QStringLiteral("样本"));
    // With the JSON rebuilt and signed again, digest and column checks hold, so only the server's
    // rules on stations, keys and corrections can refuse the row.
    row = Signed(row.Record, key);
}

TCheckPart PartOf(const TRecordCheck& check, const QString& part)
{
    // Any part name other than "digest" or "signature" selects the columns, e.g. "columns" in the
    // data tables.
    return part == QLatin1String("digest") ? check.Digest : part == QLatin1String("signature") ? check.Signature : check.Columns;
}

}  // namespace

class TestAudit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void honestRecordsGoIn();
    void forgeryRefused_data();
    void forgeryRefused();
    void whoAndWhenAreTheServers();
    void qualityOnlyReads();
    void forgedBehindTheBack_data();
    void forgedBehindTheBack();
    void stationFileForged_data();
    void stationFileForged();
    void version1DatabaseUpgraded();
    void version1StationFileUpgraded();

private:
    // Makes one store per login on first use and keeps it for the whole test case, so later calls
    // reuse the same store.
    TPostgresRecordStore& As(const QString& login);

    TPgServer FServer;
    QTemporaryDir FFolder;
    std::unique_ptr<TStationKey> FKey;
    std::unique_ptr<TStationKey> FOtherKey;
    std::map<QString, std::unique_ptr<TPostgresRecordStore>> FStores;
    QString FOtherId;  // a record of the other station's, same serial number as ours
    // Both ids are set by honestRecordsGoIn. QtTest runs the slots in declared order, so
    // forgeryRefused finds them filled.
    QString FOwnId;
};

TPostgresRecordStore& TestAudit::As(const QString& login)
{
    auto& store = FStores[login];
    if (!store)
        store = std::make_unique<TPostgresRecordStore>(FServer.ConnInfo(Line, login));
    return *store;
}

void TestAudit::initTestCase()
{
    QVERIFY(FFolder.isValid());
    QVERIFY2(FServer.Start(), qPrintable(FServer.Error()));
    QVERIFY(FServer.CreateDatabase(Line));
    // Sets up the shared schema, roles and checks that every later test relies on.
    QVERIFY2(FServer.RunFile(Line, QStringLiteral(RECORDS_SQL)), qPrintable(FServer.Error()));
    FKey = std::make_unique<TStationKey>(TStationKey::LoadOrCreate(FFolder.filePath(QStringLiteral("key07"))));
    // Two key files, so the two stations sign with different keys; the station_logins rows pair
    // each login with one station and one key.
    FOtherKey = std::make_unique<TStationKey>(TStationKey::LoadOrCreate(FFolder.filePath(QStringLiteral("key08"))));
    // The administrator's steps of doc/settings.md.
    QVERIFY2(FServer.Psql(Line, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE scales_station;"
                                               "CREATE ROLE %2 LOGIN IN ROLE scales_station;"
                                               "CREATE ROLE quality01 LOGIN IN ROLE scales_quality;"
                                               "INSERT INTO station_logins VALUES ('%1', '%3', '%5'), ('%2', '%4', '%6');")
                                    .arg(Login, OtherLogin, Station, OtherStation, FKey->PublicKeyHex(),
                                         FOtherKey->PublicKeyHex())),
             qPrintable(FServer.Error()));
}

void TestAudit::honestRecordsGoIn()
{
    // The other station's record goes in first, under the same serial number, so FOtherId can
    // serve as a correction target that is not ours.
    const TRecordRow other = Signed(Record(QStringLiteral("QV24120002"), OtherStation, QStringLiteral("fail")), *FOtherKey);
    QCOMPARE(As(OtherLogin).Append({other}).Added, 1);
    FOtherId = other.Record.Id;
    const TRecordRow own = Signed(Record(QStringLiteral("QV24120002"), Station, QStringLiteral("fail")), *FKey);
    // Both stations may hold a record for the same serial number.
    QCOMPARE(As(Login).Append({own}).Added, 1);
    FOwnId = own.Record.Id;
    // A correction of its own record.
    TStoredRecord correction = Record(QStringLiteral("QV24120002"), Station);
    correction.Supersedes = FOwnId;
    // A different note makes the correction's JSON, and so its id and digest, differ from the
    // record it supersedes.
    correction.CanonicalJson = SampleJson(correction, QStringLiteral("改正"));
    QCOMPARE(As(Login).Append({Signed(correction, *FKey)}).Added, 1);

    // Read by the line: each with its check.
    TRecordPage page;
    page.bWithJson = true;
    const QList<TFoundRecord> all = As(QStringLiteral("quality01")).Find({}, page);
    // Two originals plus the correction: the correction is stored beside the record it supersedes.
    QCOMPARE(all.size(), 3);
    for (const TFoundRecord& f : all)
        QVERIFY2(f.Integrity == TRecordIntegrity::Intact, qPrintable(f.Check.Problem));
}

void TestAudit::forgeryRefused_data()
{
    QTest::addColumn<TForge>("forge");
    QTest::addColumn<QString>("reason");
    const TStationKey& key = *FKey;
    const TStationKey& other = *FOtherKey;
    QTest::newRow("another station's name")
        << TForge([&key](TRecordRow& r, const QString&) {
               r.Record.Station = QStringLiteral("QS-4");
               // QS-4 belongs to station08, so station07 is refused even though the row is
               // consistent and signed with its own key.
               Rewrite(r, key);
           })
        << "station \"QS-4\" is not registered for login \"station07\"";
    QTest::newRow("an unregistered station's name")
        << TForge([&key](TRecordRow& r, const QString&) {
               r.Record.Station = QStringLiteral("QS-9");
               Rewrite(r, key);
           })
        << "is not registered";
    QTest::newRow("another station's key")
        << TForge([&other](TRecordRow& r, const QString&) { r = Signed(r.Record, other); }) << "is not registered for station";
    QTest::newRow("unsigned") << TForge([](TRecordRow& r, const QString&) {
        r.Record.Signature.clear();
        r.Record.PublicKey.clear();
    }) << "it is not signed";
    QTest::newRow("correcting another station's record")
        << TForge([&key](TRecordRow& r, const QString& otherId) {
               // otherId is FOtherId: same serial number, other station. The expected message
               // treats it like a record that does not exist.
               r.Record.Supersedes = otherId;
               Rewrite(r, key);
           })
        << "which is no record of serial number";
    QTest::newRow("correcting no record") << TForge([&key](TRecordRow& r, const QString&) {
        r.Record.Supersedes = NewRecordId();
        Rewrite(r, key);
    }) << "which is no record of serial number";
    QTest::newRow("correcting a record of another serial number")
        << TForge([&key](TRecordRow& r, const QString&) {
               r.Record.SerialNumber = QStringLiteral("QV-other");
               // The reason stays empty here because it names FOwnId, known only at run time; the
               // test points the row at our own record under another serial number.
               Rewrite(r, key);
           })
        << "";  // set in the test: it names our own record
    QTest::newRow("a pass column over a failed JSON")
        << TForge([](TRecordRow& r, const QString&) {
               r.Record.Verdict = QStringLiteral("pass");
               // The row digest is worked out again, but the JSON and signature still say fail, so
               // only the columns disagree.
               r.RowSha256 = RowDigest(r.Record);
           })
        << "its columns are not those of its JSON";
    QTest::newRow("a wrong json_sha256") << TForge([](TRecordRow& r, const QString&) {
        // A well-formed SHA-256, but of other bytes.
        r.Record.Sha256 = Sha256Hex("something else");
    }) << "json_sha256 is not the SHA-256 of its JSON";
    // Not even shaped like a digest.
    QTest::newRow("a garbage row_sha256") << TForge([](TRecordRow& r, const QString&) { r.RowSha256 = QStringLiteral("x"); })
                                          << "row_sha256 is not a SHA-256";
    QTest::newRow("an id column other than the JSON's")
        << TForge([](TRecordRow& r, const QString&) { r.Record.Id = NewRecordId(); }) << "its columns are not those";
    QTest::newRow("a serial column other than the JSON's")
        << TForge([](TRecordRow& r, const QString&) { r.Record.SerialNumber = QStringLiteral("QV99"); })
        << "its columns are not those";
    QTest::newRow("an operator column other than the JSON's")
        << TForge([](TRecordRow& r, const QString&) { r.Record.Operator = QStringLiteral("王五"); })
        << "its columns are not those";
    QTest::newRow("times other than the JSON's")
        << TForge([](TRecordRow& r, const QString&) { r.Record.EndedMs += 1; }) << "its columns are not those";
    QTest::newRow("a JSON that is not a record") << TForge([&key](TRecordRow& r, const QString&) {
        r.Record.CanonicalJson = R"({"verdict":"pass"})";
        r = Signed(r.Record, key);
    }) << "its JSON is not a calibration record";
    QTest::newRow("a JSON that is not JSON") << TForge([&key](TRecordRow& r, const QString&) {
        r.Record.CanonicalJson = "\xFF\xFE garbage";
        r = Signed(r.Record, key);
    }) << "its JSON is not a calibration record";
    QTest::newRow("a JSON over the limit") << TForge([&key](TRecordRow& r, const QString&) {
        // Adding MaxRecordJsonBytes spaces pushes any non-empty JSON past the limit; the expected
        // text names 1048576.
        r.Record.CanonicalJson = r.Record.CanonicalJson + QByteArray(MaxRecordJsonBytes, ' ');
        r = Signed(r.Record, key);
    }) << "more than 1048576";
    QTest::newRow("a 10,000-character serial number") << TForge([&key](TRecordRow& r, const QString&) {
        r.Record.SerialNumber = QString(10000, QLatin1Char('9'));
        // Editing the JSON text directly keeps the serial the same in column and JSON, so length
        // is the only fault. The replace matches only the compact "serial":"QV24120002" form;
        // otherwise it changes nothing and the row fails on columns instead.
        r.Record.CanonicalJson.replace("\"serial\":\"QV24120002\"", "\"serial\":\"" + QByteArray(10000, '9') + "\"");
        r = Signed(r.Record, key);
    }) << "a column is longer than a record's";
    QTest::newRow("started ten years ahead, ended before it started")
        << TForge([&key](TRecordRow& r, const QString&) {
               r.Record.StartedMs = QDateTime::currentMSecsSinceEpoch() + 10 * YearMs;
               r.Record.EndedMs = r.Record.StartedMs - 1000;
               // Both rules are broken; the test expects the ends-before-starts reason to be the
               // one reported.
               Rewrite(r, key);
           })
        << "it ends before it starts";
    QTest::newRow("ten years ahead") << TForge([&key](TRecordRow& r, const QString&) {
        r.Record.StartedMs = QDateTime::currentMSecsSinceEpoch() + 10 * YearMs;
        // Ten years is far past any skew the server could allow, so the only fault is a start in
        // the future.
        r.Record.EndedMs = r.Record.StartedMs + 1000;
        Rewrite(r, key);
    }) << "later than the server's clock allows";
}

void TestAudit::forgeryRefused()
{
    QFETCH(TForge, forge);
    QFETCH(QString, reason);
    QVERIFY(!FOtherId.isEmpty());
    // The base row is a signed fail record of our station, under the serial number FOtherId also
    // uses.
    TRecordRow row = Signed(Record(QStringLiteral("QV24120002"), Station, QStringLiteral("fail")), *FKey);
    if (reason.isEmpty()) {
        row.Record.Supersedes = FOwnId;
        reason = QStringLiteral("it corrects %1, which is no record of serial number").arg(FOwnId);
    }
    forge(row, FOtherId);
    // Counting before and after shows that a refused append stores nothing.
    const qint64 before = As(QStringLiteral("quality01")).Count({});
    const QString message = ThrownMessage<ERecordRefused>([&] { As(Login).Append({row}); });
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(As(QStringLiteral("quality01")).Count({}), before);
}

// Whatever the station sends as who and when, the server sets both.
void TestAudit::whoAndWhenAreTheServers()
{
    const TRecordRow row = Signed(Record(QStringLiteral("QV-when"), Station), *FKey);
    {
        // A raw insert as station07, bypassing the store, names station08 as the inserter and 0 as
        // the receive time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("forger"));
        db.setConnectOptions(FServer.ConnInfo(Line, Login));
        QVERIFY(db.open());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO calibration_records (id, serial_number, operator, station, accuracy_class, verdict, started_ms, "
            "ended_ms, canonical_json, json_sha256, row_sha256, signature, public_key, inserted_by, received_ms) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'station08', 0)")));
        const TStoredRecord& r = row.Record;
        for (const QVariant& v : QVariantList{r.Id, r.SerialNumber, r.Operator, r.Station, r.AccuracyClass, r.Verdict,
                                              r.StartedMs, r.EndedMs, r.CanonicalJson, r.Sha256, row.RowSha256,
                                              r.Signature, r.PublicKey})
            insert.addBindValue(v);
        // The insert must succeed: the server overwrites who and when rather than refusing the
        // row.
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forger"));
    const std::optional<TFoundRecord> back = As(QStringLiteral("quality01")).Fetch(row.Record.Id);
    QVERIFY(back);
    QCOMPARE(back->Record.InsertedBy, Login);
    // Within an hour of now, so the 0 sent was replaced by the server's own time.
    QVERIFY(qAbs(back->Record.ReceivedMs - QDateTime::currentMSecsSinceEpoch()) < 3600 * 1000);
    QCOMPARE(back->Integrity, TRecordIntegrity::Intact);
}

void TestAudit::qualityOnlyReads()
{
    const TRecordRow row = Signed(Record(QStringLiteral("QV-q"), Station), *FKey);
    // The quality role has no insert right, so PostgreSQL refuses with its permission error before
    // any check runs.
    const QString message = ThrownMessage<ERecordStoreError>([&] { As(QStringLiteral("quality01")).Append({row}); });
    QVERIFY2(message.contains(QLatin1String("permission denied")), qPrintable(message));
    // Psql runs with ON_ERROR_STOP, so a refused statement makes it return false.
    QVERIFY(!FServer.Psql(Line, QStringLiteral("DELETE FROM calibration_records;"), nullptr, QStringLiteral("quality01")));
    // The quality role cannot register a login either.
    QVERIFY(!FServer.Psql(Line, QStringLiteral("INSERT INTO station_logins VALUES ('quality01', 'X', '%1');")
                                    .arg(QString(64, QLatin1Char('0'))),
                          nullptr, QStringLiteral("quality01")));
}

void TestAudit::forgedBehindTheBack_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("problem");
    // As the owner would, or anyone who got past the database: each is
    // flagged when the record is read.
    QTest::newRow("verdict column") << QStringLiteral("UPDATE calibration_records SET verdict = 'pass' WHERE id = '%1'")
                                    << "columns";
    QTest::newRow("JSON and both digests") << QStringLiteral(
        "UPDATE calibration_records SET canonical_json = convert_to(replace(convert_from(canonical_json, 'UTF8'), "
        "'\"verdict\":\"fail\"', '\"verdict\":\"pass\"'), 'UTF8'), verdict = 'pass' WHERE id = '%1';"
        "UPDATE calibration_records SET json_sha256 = encode(sha256(canonical_json), 'hex') WHERE id = '%1'")
                                           << "signature";
    QTest::newRow("inserted by another login") << QStringLiteral(
        "UPDATE calibration_records SET inserted_by = 'station08' WHERE id = '%1'") << "signature";
    // With key08 in place of the signer's key, the signature no longer verifies.
    QTest::newRow("the key replaced") << QStringLiteral("UPDATE calibration_records SET public_key = '%2' WHERE id = '%1'")
                                      << "signature";
}

void TestAudit::forgedBehindTheBack()
{
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    const TRecordRow row = Signed(Record(QStringLiteral("QV24120002"), Station, QStringLiteral("fail")), *FKey);
    // Goes in honestly through the store's check; the edit then runs as the superuser "postgres",
    // the default Psql user.
    As(Login).Append({row});
    // The trailing ';' ends the last statement of the entries that hold two.
    QVERIFY2(FServer.Psql(Line, sql.arg(row.Record.Id, FOtherKey->PublicKeyHex()) + QLatin1Char(';')),
             qPrintable(FServer.Error()));
    const std::optional<TFoundRecord> back = As(QStringLiteral("quality01")).Fetch(row.Record.Id);
    QVERIFY(back);
    QCOMPARE(back->Integrity, TRecordIntegrity::Changed);
    QCOMPARE(CheckWord(back->Check), QStringLiteral("已被改动"));
    QCOMPARE(PartOf(back->Check, problem), TCheckPart::Fails);
    QVERIFY(!back->Check.Problem.isEmpty());
}

void TestAudit::stationFileForged_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("problem");
    // The same kinds of edits, now made to a station's SQLite file.
    QTest::newRow("verdict column") << QStringLiteral("UPDATE calibration_records SET verdict = 'pass'") << "columns";
    // The failed record turned into a pass, both digests worked out again:
    // the signature no longer holds.
    QTest::newRow("JSON, verdict and both digests") << QStringLiteral("REWRITE") << "signature";
    // An empty problem means the record should read as unsigned, not as changed.
    QTest::newRow("signature removed") << QStringLiteral("UPDATE calibration_records SET signature = NULL, public_key = NULL")
                                       << "";
}

void TestAudit::stationFileForged()
{
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    // The data tag gives each row a file of its own, so no edit carries into the next row.
    const QString path = FFolder.filePath(QStringLiteral("forged-%1/records.sqlite").arg(QTest::currentDataTag()));
    TStoredRecord r = Record(QStringLiteral("QV24120002"), Station, QStringLiteral("fail"));
    {
        TSqliteRecordStore store(path);
        store.Save(r);
        // The record must read back intact before the edit, so the check below sees only the
        // edit's effect.
        QCOMPARE(store.Fetch(r.Id)->Integrity, TRecordIntegrity::Intact);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery edit(db);
        if (sql == QLatin1String("REWRITE")) {
            TStoredRecord forged = r;
            forged.Verdict = QStringLiteral("pass");
            forged.CanonicalJson = SampleJson(forged, QStringLiteral("样本"));
            // The JSON, its digest and the row digest are all consistent again; only the
            // signature, made over the old JSON, is left behind.
            forged.Sha256 = Sha256Hex(forged.CanonicalJson);
            QVERIFY(edit.prepare(QStringLiteral(
                "UPDATE calibration_records SET verdict = 'pass', canonical_json = ?, json_sha256 = ?, row_sha256 = ?")));
            edit.addBindValue(forged.CanonicalJson);
            edit.addBindValue(forged.Sha256);
            edit.addBindValue(RowDigest(forged));
            QVERIFY2(edit.exec(), qPrintable(edit.lastError().text()));
        } else {
            QVERIFY2(edit.exec(sql), qPrintable(edit.lastError().text()));
        }
    }
    // Runs after the block, once the database and query objects are gone.
    QSqlDatabase::removeDatabase(QStringLiteral("editor"));
    TSqliteRecordStore store(path);
    const std::optional<TFoundRecord> back = store.Fetch(r.Id);
    QVERIFY(back);
    // Any result other than Intact passes here; which one it is gets checked next.
    QVERIFY(back->Integrity != TRecordIntegrity::Intact);
    if (problem.isEmpty()) {
        QCOMPARE(CheckWord(back->Check), QStringLiteral("未签名"));
    } else {
        QCOMPARE(CheckWord(back->Check), QStringLiteral("已被改动"));
        QCOMPARE(PartOf(back->Check, problem), TCheckPart::Fails);
    }
}

// A line's database of version 1 with records in it, upgraded by the script
// and by the console: the records stay and still verify, unsigned; new ones
// go through the check.
void TestAudit::version1DatabaseUpgraded()
{
    // With "script", RECORDS_SQL upgrades the database. With "console", no script runs, so opening
    // the store alone must bring the schema to RecordsSchemaVersion for the check below to pass.
    for (const QString& how : {QStringLiteral("script"), QStringLiteral("console")}) {
        const QString db = QStringLiteral("old_") + how;
        QVERIFY(FServer.CreateDatabase(db));
        QString sql;
        // Builds the version 1 schema from the migration statements, then adds one record as
        // version 1 stored it.
        for (const QString& step : MigrationStatements(TSqlDialect::Postgres, 1))
            sql += step + QStringLiteral(";\n");
        sql += QStringLiteral("INSERT INTO calibration_schema_version VALUES (1, 0);\n");
        TStoredRecord old = Record(QStringLiteral("QV-old"), Station);
        old.Sha256 = Sha256Hex(old.CanonicalJson);
        // A version 1 row has no signature or key columns. The JSON is passed as hex and decoded
        // into bytes by the server.
        sql += QStringLiteral("INSERT INTO calibration_records VALUES ('%1', NULL, 'QV-old', '李伟', '%2', 'III', 'pass', "
                              "%3, %4, decode('%5', 'hex'), '%6', '%7');\n")
                   .arg(old.Id, Station)
                   .arg(old.StartedMs)
                   .arg(old.EndedMs)
                   .arg(QString::fromLatin1(old.CanonicalJson.toHex()), old.Sha256, RowDigest(old));
        QVERIFY2(FServer.Psql(db, sql), qPrintable(FServer.Error()));

        if (how == QLatin1String("script"))
            QVERIFY2(FServer.RunFile(db, QStringLiteral(RECORDS_SQL)), qPrintable(FServer.Error()));
        TPostgresRecordStore store(FServer.ConnInfo(db));
        // The upgrade keeps the existing record.
        QCOMPARE(store.Count({}), 1);
        QCOMPARE(FServer.Value(db, QStringLiteral("SELECT max(version) FROM calibration_schema_version")),
                 QString::number(RecordsSchemaVersion));
        const std::optional<TFoundRecord> back = store.Fetch(old.Id);
        QVERIFY(back);
        QCOMPARE(back->Check.Digest, TCheckPart::Holds);
        QCOMPARE(back->Check.Columns, TCheckPart::Holds);
        // The old record has no signature, yet its digest and columns still hold.
        QCOMPARE(back->Check.Signature, TCheckPart::Missing);
        QCOMPARE(CheckWord(back->Check), QStringLiteral("未签名"));
        // The check is in place: a forged row is refused here too.
        TRecordRow forged = Signed(Record(QStringLiteral("QV-new"), Station), *FKey);
        // The verdict changes after signing, so the columns no longer match the JSON.
        forged.Record.Verdict = QStringLiteral("fail");
        QVERIFY(ThrownMessage<ERecordRefused>([&] { store.Append({forged}); }).contains(QLatin1String("columns")));
    }
}

// A station's file of version 1: its records read back and verify, and the
// waiting ones still wait.
void TestAudit::version1StationFileUpgraded()
{
    const QString path = FFolder.filePath(QStringLiteral("old-station/records.sqlite"));
    // SQLite does not create folders, so the folder must exist before the raw open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TStoredRecord old = Record(QStringLiteral("QV-old"), Station);
    old.Sha256 = Sha256Hex(old.CanonicalJson);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& step : MigrationStatements(TSqlDialect::Sqlite, 1))
            QVERIFY2(q.exec(step), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO calibration_schema_version VALUES (1, 0)")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO calibration_records VALUES (?, NULL, ?, ?, ?, 'III', 'pass', ?, ?, ?, ?, ?)")));
        for (const QVariant& v : QVariantList{old.Id, old.SerialNumber, old.Operator, old.Station, old.StartedMs,
                                              old.EndedMs, old.CanonicalJson, old.Sha256, RowDigest(old)})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // An outbox row marks the record as waiting to be pushed.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO calibration_outbox VALUES ('%1')").arg(old.Id)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    TSqliteRecordStore store(path);
    const std::optional<TFoundRecord> back = store.Fetch(old.Id);
    QVERIFY(back);
    // The upgrade changes none of the record's fields.
    QCOMPARE(back->Record, old);
    QCOMPARE(back->Check.Digest, TCheckPart::Holds);
    QCOMPARE(back->Check.Columns, TCheckPart::Holds);
    QCOMPARE(CheckWord(back->Check), QStringLiteral("未签名"));
    // The record is still waiting after the upgrade.
    QCOMPARE(store.Waiting(10).size(), 1);
}

// Registers the class with the test runner under the name "audit".
SCALES_TEST_CLASS("audit", TestAudit);

#include "tst_audit.moc"
