// A station file SQLite no longer reads (cut in half, garbage over its
// header or part of its pages): the records still whole in it are read page
// by page, each exactly as it was signed, and pushed to the real PostgreSQL
// the test starts, the status saying what happened to the file.
#include "PgServer.h"
#include "RecordSalvage.h"
#include "RecordSamples.h"
#include "StationRecords.h"
#include "TSqliteRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int Saved = 80;

// The records of a fresh file, as saved (signed), by id.
QHash<QString, TStoredRecord> FillFile(const QString& path)
{
    QHash<QString, TStoredRecord> saved;
    TSqliteRecordStore store(path);
    for (int i = 0; i < Saved; ++i) {
        TStoredRecord r = SampleRecord(QStringLiteral("SV"), i);
        if (i % 3 == 0) {
            // Larger than a page: the rest of it on overflow pages.
            r.CanonicalJson = SampleJson(r, QString(1500, QChar(0x6837)));
            r.Sha256.clear();
        }
        store.Save(r);
        saved.insert(r.Id, store.Fetch(r.Id)->Record);
    }
    return saved;
}

bool Damage(const QString& path, const QString& damage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    if (damage == QLatin1String("cut in half"))
        return file.resize(size / 2);
    QByteArray garbage(damage == QLatin1String("garbage over the header") ? 1024 : size / 3, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : garbage)
        c = char(random.bounded(256));
    if (damage != QLatin1String("garbage over the header"))
        file.seek(size / 3);
    return damage == QLatin1String("intact") || file.write(garbage) == garbage.size();
}

}  // namespace

class TestSalvage : public QObject {
    Q_OBJECT

private slots:
    void readable_data();
    void readable();
    void damagedFilePushed();
};

void TestSalvage::readable_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("bAll");       // every record still whole
    QTest::addColumn<bool>("bUnopened");  // SQLite reads nothing of it
    QTest::newRow("intact") << "intact" << true << false;
    QTest::newRow("cut in half") << "cut in half" << false << true;
    // The header and the schema are on the first page; every record on others.
    QTest::newRow("garbage over the header") << "garbage over the header" << true << true;
    QTest::newRow("garbage over a third") << "garbage over a third" << false << false;
}

void TestSalvage::readable()
{
    QFETCH(QString, damage);
    QFETCH(bool, bAll);
    QFETCH(bool, bUnopened);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    const QHash<QString, TStoredRecord> saved = FillFile(path);
    QVERIFY(Damage(path, damage));
    if (bUnopened)
        QVERIFY(!TSqliteRecordStore(path).Probe().isEmpty());

    const QString key = TStationKey::LoadOrCreate(StationKeyPathFor(path)).PublicKeyHex();
    const QList<TStoredRecord> read = SalvageRecords(path, key);
    QVERIFY(!read.isEmpty());
    if (bAll)
        QCOMPARE(read.size(), Saved);
    else
        QVERIFY(read.size() < Saved);
    for (const TStoredRecord& r : read) {
        QVERIFY(saved.contains(r.Id));
        const TStoredRecord& was = saved[r.Id];
        // Byte for byte as signed, and its columns the JSON's.
        QCOMPARE(r.CanonicalJson, was.CanonicalJson);
        QCOMPARE(r.Signature, was.Signature);
        QCOMPARE(r.Sha256, was.Sha256);
        QCOMPARE(r.SerialNumber, was.SerialNumber);
        QCOMPARE(r.StartedMs, was.StartedMs);
    }
    // Another station's key vouches for none of them.
    const QString other = TStationKey::LoadOrCreate(dir.filePath(QStringLiteral("other.key"))).PublicKeyHex();
    QVERIFY(SalvageRecords(path, other).isEmpty());
}

void TestSalvage::damagedFilePushed()
{
    TPgServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    const QString db = QStringLiteral("line");
    QVERIFY(server.CreateDatabase(db));
    QVERIFY2(server.RunFile(db, QStringLiteral(RECORDS_SQL)), qPrintable(server.Error()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    FillFile(path);
    const QString key = TStationKey::LoadOrCreate(StationKeyPathFor(path)).PublicKeyHex();
    // SampleRecord's station for prefix "SV".
    const QString station = SampleRecord(QStringLiteral("SV"), 0).Station;
    QVERIFY2(server.Psql(db, QStringLiteral("CREATE ROLE station07 LOGIN IN ROLE scales_station;"
                                            "INSERT INTO station_logins VALUES ('station07', '%1', '%2');")
                                 .arg(station, key)),
             qPrintable(server.Error()));
    QVERIFY(Damage(path, QStringLiteral("cut in half")));
    const int readable = int(SalvageRecords(path, key).size());
    QVERIFY(readable > 0);

    TStationRecords keeper(path, server.ConnInfo(db, QStringLiteral("station07")), TPushTiming{50, 400, 200});
    QVERIFY(keeper.UploadStatus().LocalProblem.startsWith(QStringLiteral("记录文件无法读取：")));
    QTRY_COMPARE_WITH_TIMEOUT(server.Value(db, QStringLiteral("SELECT count(*) FROM calibration_records")),
                              QString::number(readable), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(keeper.UploadStatus().LocalProblem.contains(
                                 QStringLiteral("其中可读的 %1 条记录已上传").arg(readable)),
                             120000);
    QVERIFY(UploadStatusText(keeper.UploadStatus()).startsWith(QStringLiteral("记录文件无法读取：")));
}

SCALES_TEST_CLASS("salvage", TestSalvage);
#include "tst_salvage.moc"
