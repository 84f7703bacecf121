// The store's own behaviour, the same table on both back ends: a fresh
// SQLite file or a fresh database on the test's own PostgreSQL server for
// each row. tst_query has the queries of a records window.
#include "ERecordStoreError.h"
#include "ExpectThrow.h"
#include "RecordColumns.h"
#include "RecordSamples.h"
#include "StoreFixture.h"
#include "PostgresRecordStore.h"
#include "TSqliteRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <thread>

#include <sys/stat.h>

using TSpoil = std::function<void(TStoredRecord&)>;
Q_DECLARE_METATYPE(TSpoil)

namespace {

// A fixed start time, passed as the last argument of RecordWith in roundTrip, so every row's
// record starts at the same moment.
constexpr qint64 T0 = 1797400000000;

// Each data function adds one row per name here, so every case runs once on SQLite and once on
// PostgreSQL; these are the names FFixture.NewStore and FFixture.Exec take.
const QStringList BackEnds = {Sqlite, Postgres};

// A record whose JSON is not listed: what a listing row gives.
TStoredRecord Listed(TStoredRecord r)
{
    // Find without bWithJson gives rows with an empty CanonicalJson, so the expected record drops
    // it too; the signature, key and digest stay and are still compared.
    r.CanonicalJson.clear();
    return r;
}

// A record as it was given to the store, before the store signed it.
TStoredRecord Unsigned(TStoredRecord r)
{
    // Save signs what it is given, so a fetched record only equals the test's own unsigned record
    // once these two fields are emptied on the fetched side.
    r.Signature.clear();
    r.PublicKey.clear();
    return r;
}

QString Hostile(const char16_t* text)
{
    // Reads up to the terminating NUL of the literal; characters beyond the BMP, such as the
    // emoji, stay as surrogate pairs.
    return QString::fromUtf16(text);
}

QString Long10000()
{
    // Each pass appends 7 characters: a CJK character, both quotes, a backslash, a semicolon and
    // the LIKE wildcards % and _. After 1428 passes there are 9996, one more gives 10003, and the
    // truncation leaves 10000, cutting the last chunk after its backslash.
    QString s;
    while (s.size() < 10000)
        s += QStringLiteral("长'\"\\;%_");
    s.truncate(10000);
    return s;
}

}  // namespace

// Each slot with a _data twin runs once per data row. NewStore reads the row's backEnd column, so
// only slots whose data has that column may call it.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void changedBehindBack_data();
    void changedBehindBack();
    void savedAgain_data();
    void savedAgain();
    void refused_data();
    void refused();
    void newerSchemaRefused_data();
    void newerSchemaRefused();
    void newFileOpenedAtOnce();
    void notARegularFile_data();
    void notARegularFile();

private:
    std::unique_ptr<TSqlRecordStore> NewStore(QString* where = nullptr);

    // Started once in initTestCase; it hands out a fresh store per call, runs SQL of its own on a
    // store's database through Exec, and gives the PostgreSQL server and the scratch folder.
    TStoreFixture FFixture;
};

void TestStore::initTestCase()
{
    // A failure in initTestCase stops every test of the class; the fixture's error text says why.
    QVERIFY2(FFixture.Start(), qPrintable(FFixture.Error()));
}

std::unique_ptr<TSqlRecordStore> TestStore::NewStore(QString* where)
{
    // where, when given, gets what names the new store's database: the SQLite path, or what
    // Server().ConnInfo takes for PostgreSQL, as newerSchemaRefused uses it.
    QFETCH(QString, backEnd);
    return FFixture.NewStore(backEnd, where);
}

void TestStore::roundTrip_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("text");  // serial number, operator, station and note alike

    // The NUL row passes an explicit length of 6 so both NULs are kept: '2', '4', NUL, '1', '2',
    // NUL. Without the length the text would stop at the first one.
    const QList<std::pair<const char*, QString>> values = {
        {"plain", QStringLiteral("2412-0387")},
        {"quotes", QStringLiteral("O'Brien \"Bob\" `x` ''")},
        {"SQL", QStringLiteral("'); DROP TABLE calibration_records; --")},
        {"10000 characters", Long10000()},
        {"NUL", QString::fromUtf16(u"24\u000012\u0000", 6)},
        {"right-to-left marks", Hostile(u"\u202E0387-2412\u200F\u05D0\u05D1\u202C")},
        {"emoji", Hostile(u"\U0001F469\u200D\U0001F527\u2696\uFE0F\U0001F1E8\U0001F1F3")},
        {"backslashes like the escape", QStringLiteral("\\0\\\\x\\")},
    };
    // 2 back ends by 8 texts gives 16 rows, each named "backEnd: text name".
    for (const QString& backEnd : BackEnds)
        for (const auto& [name, text] : values)
            QTest::addRow("%s: %s", qPrintable(backEnd), name) << backEnd << text;
}

void TestStore::roundTrip()
{
    QFETCH(QString, text);
    const auto store = NewStore();
    QVERIFY(store);

    // The same text goes into all four free-text fields; Supersedes, Verdict and AccuracyClass are
    // also set so those columns carry values through the round trip as well.
    TStoredRecord r = RecordWith(text, text, text, text, T0);
    r.Supersedes = NewRecordId();
    r.Verdict = QStringLiteral("fail");
    r.AccuracyClass = QStringLiteral("IIII");
    r.CanonicalJson = SampleJson(r, text);
    r.Sha256.clear();  // the store's to work out
    store->Save(r);
    // The expected digest for the comparisons below, worked out from the same JSON bytes the store
    // was given.
    r.Sha256 = Sha256Hex(r.CanonicalJson);

    const std::optional<TFoundRecord> back = store->Fetch(r.Id);
    QVERIFY(back);
    // Signed by the store's key as it was saved.
    QVERIFY(TStationKey::Verify(back->Record.PublicKey, r.CanonicalJson, back->Record.Signature));
    // The key and signature come from the store, so they are taken over before the whole-record
    // comparison; the Verify above has already checked them against the JSON.
    r.PublicKey = back->Record.PublicKey;
    r.Signature = back->Record.Signature;
    QCOMPARE(back->Record, r);
    // The bytes and the columns as stored (these texts are mostly no
    // record's: the columns against the JSON are tst_audit's).
    QCOMPARE(back->Check.Digest, TCheckPart::Holds);
    // The note, inside the JSON, exactly.
    QCOMPARE(QJsonDocument::fromJson(back->Record.CanonicalJson)[QStringLiteral("note")].toString(), text);

    TRecordFilter bySerial;
    // The whole hostile text as a prefix must match exactly this one row, quotes, wildcards and
    // NULs included.
    bySerial.SerialPrefix = text;
    const QList<TFoundRecord> listed = store->Find(bySerial, {});
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].Record, Listed(r));
    // A listing row has no JSON, so its digest cannot be checked and the row stays Unchecked.
    QCOMPARE(listed[0].Integrity, TRecordIntegrity::Unchecked);

    TRecordFilter byPeople;
    byPeople.Operator = text;
    byPeople.Station = text;
    // With bWithJson the JSON comes back, so this row's digest can be checked and must hold.
    TRecordPage withJson;
    withJson.bWithJson = true;
    const QList<TFoundRecord> full = store->Find(byPeople, withJson);
    QCOMPARE(full.size(), 1);
    QCOMPARE(full[0].Record, r);
    QCOMPARE(full[0].Check.Digest, TCheckPart::Holds);

    // Still one table with one record in it.
    QCOMPARE(store->Count({}), 1);
}

void TestStore::changedBehindBack_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("bListingTells");  // a row without its JSON shows it too

    // In the second row the matching digest is stored too, so the digest check alone agrees and
    // Changed must come from another check. Each UPDATE has no WHERE clause and hits the single
    // saved row.
    const QByteArray passed = R"({"verdict":"pass"})";
    for (const QString& backEnd : BackEnds) {
        // Adds a row named "backEnd: name" with backEnd already filled; returning the QTestData
        // lets each call chain the remaining columns.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(backEnd), name) << backEnd;
        };
        row("JSON") << QStringLiteral("UPDATE calibration_records SET canonical_json = ?") << QVariantList{passed}
                    << false;
        row("JSON and its SHA-256") << QStringLiteral("UPDATE calibration_records SET canonical_json = ?, json_sha256 = ?")
                                    << QVariantList{passed, Sha256Hex(passed)} << true;
        row("verdict") << QStringLiteral("UPDATE calibration_records SET verdict = 'pass'") << QVariantList{} << true;
        row("serial number") << QStringLiteral("UPDATE calibration_records SET serial_number = '2412-9999'")
                             << QVariantList{} << true;
        row("operator") << QStringLiteral("UPDATE calibration_records SET operator = ?") << QVariantList{QStringLiteral("x")}
                        << true;
        // The smallest change to the start time, one unit more.
        row("start time") << QStringLiteral("UPDATE calibration_records SET started_ms = started_ms + 1")
                          << QVariantList{} << true;
        row("superseded record") << QStringLiteral("UPDATE calibration_records SET supersedes = ?")
                                 << QVariantList{NewRecordId()} << true;
    }
}

void TestStore::changedBehindBack()
{
    QFETCH(QString, backEnd);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(bool, bListingTells);
    QString where;
    const auto store = NewStore(&where);
    QVERIFY(store);
    TStoredRecord r = SampleRecord(QStringLiteral("2412"), 387);
    r.Verdict = QStringLiteral("fail");
    r.CanonicalJson = SampleJson(r, QStringLiteral("failed at 75 %"));
    r.Sha256 = Sha256Hex(r.CanonicalJson);
    store->Save(r);
    // Both checks hold before the change, so Changed below can only come from the SQL that
    // follows.
    QCOMPARE(store->Fetch(r.Id)->Check.Digest, TCheckPart::Holds);
    QCOMPARE(store->Fetch(r.Id)->Check.Columns, TCheckPart::Holds);

    // Runs the statement on a connection of the fixture's own to the same database, so the store
    // sees the change only when it reads again.
    QVERIFY2(FFixture.Exec(backEnd, where, sql, values), qPrintable(FFixture.Error()));

    QCOMPARE(store->Fetch(r.Id)->Integrity, TRecordIntegrity::Changed);
    const QList<TFoundRecord> listed = store->Find({}, {});
    QCOMPARE(listed.size(), 1);
    // Only the JSON-only row, which no column shows, leaves a listing row Unchecked; every other
    // change is reported by the listing itself.
    QCOMPARE(listed[0].Integrity, bListingTells ? TRecordIntegrity::Changed : TRecordIntegrity::Unchecked);
}

void TestStore::savedAgain_data()
{
    QTest::addColumn<QString>("backEnd");
    for (const QString& backEnd : BackEnds)
        QTest::newRow(qPrintable(backEnd)) << backEnd;
}

// Append-only: the same record again is no change, a different one under
// its id is refused and the first stays.
void TestStore::savedAgain()
{
    const auto store = NewStore();
    QVERIFY(store);
    const TStoredRecord r = SampleRecord(QStringLiteral("A"), 1);
    store->Save(r);
    // Saving the identical record a second time must neither throw nor add a row.
    store->Save(r);
    QCOMPARE(store->Count({}), 1);

    TStoredRecord other = r;
    other.Verdict = QStringLiteral("fail");
    // The refusal's message names the clashing id, and the row that was already stored stays as it
    // was.
    QVERIFY(ThrownMessage<ERecordStoreError>([&] { store->Save(other); }).contains(r.Id));
    QCOMPARE(Unsigned(store->Fetch(r.Id)->Record), r);
    QCOMPARE(store->Count({}), 1);
}

void TestStore::refused_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<TSpoil>("spoil");
    // Each lambda breaks one rule and leaves the rest of the sample record valid. The no-JSON case
    // clears the digest too, so the only fault left is the missing JSON.
    const QList<std::pair<const char*, TSpoil>> spoilers = {
        {"no id", [](TStoredRecord& r) { r.Id.clear(); }},
        {"id in braces", [](TStoredRecord& r) { r.Id = QLatin1Char('{') + r.Id + QLatin1Char('}'); }},
        {"id in capitals", [](TStoredRecord& r) { r.Id = r.Id.toUpper(); }},
        {"id that is SQL", [](TStoredRecord& r) { r.Id = QStringLiteral("x'); DELETE FROM calibration_records; --"); }},
        {"supersedes no record id", [](TStoredRecord& r) { r.Supersedes = QStringLiteral("last one"); }},
        {"supersedes itself", [](TStoredRecord& r) { r.Supersedes = r.Id; }},
        {"class II", [](TStoredRecord& r) { r.AccuracyClass = QStringLiteral("II"); }},
        {"verdict ok", [](TStoredRecord& r) { r.Verdict = QStringLiteral("ok"); }},
        {"SHA-256 of other bytes", [](TStoredRecord& r) { r.Sha256 = Sha256Hex("{}"); }},
        {"no JSON",
         [](TStoredRecord& r) {
             r.CanonicalJson.clear();
             r.Sha256.clear();
         }},
    };
    for (const QString& backEnd : BackEnds)
        for (const auto& [name, spoil] : spoilers)
            QTest::addRow("%s: %s", qPrintable(backEnd), name) << backEnd << spoil;
}

void TestStore::refused()
{
    QFETCH(TSpoil, spoil);
    const auto store = NewStore();
    QVERIFY(store);
    TStoredRecord r = SampleRecord(QStringLiteral("R"), 1);
    spoil(r);
    const QString message = ThrownMessage<ERecordStoreError>([&] { store->Save(r); });
    // The comparison with "<no exception>" makes sure Save threw rather than returned normally.
    QVERIFY(message != QLatin1String("<no exception>"));
    QVERIFY(!message.isEmpty());
    // Nothing half-written stays behind after the refusal.
    QCOMPARE(store->Count({}), 0);
}

void TestStore::newerSchemaRefused_data()
{
    // The same rows, one per back end, with just the backEnd column.
    savedAgain_data();
}

// A database a newer program has moved on is not written by this one; a
// second store on the same database finds the schema in place.
void TestStore::newerSchemaRefused()
{
    QFETCH(QString, backEnd);
    QString where;
    const auto first = NewStore(&where);
    QVERIFY(first);
    const TStoredRecord r = SampleRecord(QStringLiteral("V"), 1);
    first->Save(r);
    // The first store is closed before a second one opens the same database.
    first->Close();

    // A second store built directly on the same database; fetching the record proves that it found
    // the existing schema and the data in it.
    const auto again = backEnd == Sqlite ? std::unique_ptr<TSqlRecordStore>(new TSqliteRecordStore(where))
                                         : std::unique_ptr<TSqlRecordStore>(new TPostgresRecordStore(
                                               FFixture.Server().ConnInfo(where)));
    QCOMPARE(Unsigned(again->Fetch(r.Id)->Record), r);
    again->Close();

    // Records a schema version one above the program's own, e.g. 4 if RecordsSchemaVersion were 3;
    // the next Save must then throw, and its message must name that number.
    QVERIFY2(FFixture.Exec(backEnd, where, QStringLiteral("INSERT INTO calibration_schema_version VALUES (?, 0)"),
                           {RecordsSchemaVersion + 1}),
             qPrintable(FFixture.Error()));
    const QString message = ThrownMessage<ERecordStoreError>([&] { again->Save(SampleRecord(QStringLiteral("V"), 2)); });
    QVERIFY2(message.contains(QString::number(RecordsSchemaVersion + 1)) && message.contains(QStringLiteral("新")),
             qPrintable(message));
}

// A station's new file opened while another connection writes it (the push
// and the window of one console, or two consoles, at their first record):
// going over to WAL does not wait for the lock, and is tried again until the
// writer is done.
void TestStore::newFileOpenedAtOnce()
{
    const QString path = FFixture.Folder() + QStringLiteral("/at-once.sqlite");
    const QString name = QStringLiteral("first");
    {
        // A connection of the test's own, outside the store, under a connection name kept for
        // removal below.
        QSqlDatabase first = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        first.setDatabaseName(path);
        QVERIFY(first.open());
        QSqlQuery write(first);
        // Creating a table makes the file exist before the store opens it; BEGIN IMMEDIATE then
        // holds the write lock.
        QVERIFY(write.exec(QStringLiteral("CREATE TABLE opened_first (a INTEGER)")));
        QVERIFY(write.exec(QStringLiteral("BEGIN IMMEDIATE")));

        QString failure;
        // The save runs on another thread because this one keeps the lock; any store error is kept
        // for the check after join.
        std::thread console([&] {
            try {
                TSqliteRecordStore(path).Save(SampleRecord(QStringLiteral("A"), 1));
            } catch (const ERecordStoreError& e) {
                failure = e.Message();
            }
        });
        // The lock is held for 500 ms while the store opens the file and saves, then released by
        // the COMMIT.
        QThread::msleep(500);
        QVERIFY(write.exec(QStringLiteral("COMMIT")));
        console.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The connection is removed only after the block, once the QSqlDatabase and QSqlQuery using it
    // are gone.
    QSqlDatabase::removeDatabase(name);
    // A fresh store finds the record the thread saved.
    QCOMPARE(TSqliteRecordStore(path).Count({}), 1);
}

void TestStore::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("FIFO") << "fifo" << "是一个管道（FIFO）";
    QTest::newRow("link to /dev/zero") << "zero" << "是一个设备文件";
    QTest::newRow("folder") << "folder" << "是一个文件夹";
}

// Named for what it is, at once (SQLite would block on the FIFO, and call
// the others "disk I/O error"), on a save and in the status bar's probe.
void TestStore::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    const QString path = FFixture.Folder() + QStringLiteral("/odd-%1.sqlite").arg(kind);
    // The FIFO is made with mode 0600, the device as a symbolic link to /dev/zero, the folder with
    // mkpath.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(QDir().mkpath(path));
    // Constructing the store on the odd path does not throw; the failure is expected at the first
    // Save.
    TSqliteRecordStore store(path);
    const QString message = ThrownMessage<ERecordStoreError>([&] { store.Save(SampleRecord(QStringLiteral("F"), 1)); });
    // The message must start with the store's fixed prefix and contain the row's named text for
    // the kind of file.
    QVERIFY2(message.startsWith(QStringLiteral("记录文件无法读取：")) && message.contains(named), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("disk I/O")));
    // The probe must report exactly the text the failed save gave.
    QCOMPARE(store.Probe(), message);
}

SCALES_TEST_CLASS("store", TestStore);

#include "tst_store.moc"
