// The push against a server that checks every insert: one refused record
// is set aside with the server's reason and the rest go on; a record held
// under a waiting id by another login stays waiting as a conflict; what was
// set aside goes again once the server's rules are newer.
#include "PgServer.h"
#include "RecordColumns.h"
#include "RecordSamples.h"
#include "PostgresRecordStore.h"
#include "TRecordPusher.h"
#include "TSqliteRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Login = QStringLiteral("station07");
const QString Squatter = QStringLiteral("station08");
const QString Station = QStringLiteral("QS-3");
constexpr int StatusMs = 120000;
const TPushTiming Fast{50, 400, 200};

}  // namespace

class TestPush : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneRefusedAmongFiveHundred();
    void idSquatted();

private:
    QString NewLine();
    // Pushes `local` to `db` as the station until the status has nothing
    // but set-aside records waiting; gives the last status.
    TUploadStatus PushUntilSettled(const QString& local, const QString& db);

    TPgServer FServer;
    QTemporaryDir FFolder;
    int FCount = 0;
};

void TestPush::initTestCase()
{
    QVERIFY(FFolder.isValid());
    qRegisterMetaType<TUploadStatus>();
    QVERIFY2(FServer.Start(), qPrintable(FServer.Error()));
    QVERIFY2(FServer.Psql(QStringLiteral("postgres"),
                          QStringLiteral("CREATE ROLE scales_admin NOLOGIN; CREATE ROLE scales_station NOLOGIN; "
                                         "CREATE ROLE scales_quality NOLOGIN; "
                                         "CREATE ROLE %1 LOGIN IN ROLE scales_station; "
                                         "CREATE ROLE %2 LOGIN IN ROLE scales_station;")
                              .arg(Login, Squatter)),
             qPrintable(FServer.Error()));
}

QString TestPush::NewLine()
{
    const QString db = QStringLiteral("line_%1").arg(++FCount);
    if (!FServer.CreateDatabase(db) || !FServer.RunFile(db, QStringLiteral(RECORDS_SQL)))
        return {};
    return db;
}

TUploadStatus TestPush::PushUntilSettled(const QString& local, const QString& db)
{
    TRecordPusher pusher(local, FServer.ConnInfo(db, Login), Fast);
    QSignalSpy spy(&pusher, &TRecordPusher::StatusChanged);
    pusher.Nudge();
    TUploadStatus last;
    QDeadlineTimer deadline(StatusMs);
    while (!deadline.hasExpired()) {
        if (spy.isEmpty() && !spy.wait(1000))
            continue;
        last = spy.takeFirst().at(0).value<TUploadStatus>();
        if (last.Problem.isEmpty() && last.Waiting == last.SetAside && spy.isEmpty())
            break;
    }
    return last;
}

void TestPush::oneRefusedAmongFiveHundred()
{
    const QString db = NewLine();
    QVERIFY(!db.isEmpty());
    const QString local = FFolder.filePath(QStringLiteral("five-hundred/records.sqlite"));
    TSqliteRecordStore store(local);
    QVERIFY2(FServer.Psql(db, QStringLiteral("INSERT INTO station_logins VALUES ('%1', '%2', '%3');")
                                  .arg(Login, Station, store.Key().PublicKeyHex())),
             qPrintable(FServer.Error()));
    QString refusedId;
    for (int i = 0; i < 500; ++i) {
        // Record 250 names a station the administrator has not registered.
        TStoredRecord r = RecordWith(QStringLiteral("QV-%1").arg(i), QStringLiteral("李伟"),
                                     i == 250 ? QStringLiteral("QS-9") : Station, {}, 1797400000000 + i * 1000LL);
        store.Save(r);
        if (i == 250)
            refusedId = r.Id;
    }
    store.Close();

    const TUploadStatus status = PushUntilSettled(local, db);
    QCOMPARE(status.Waiting, 1);
    QCOMPARE(status.SetAside, 1);
    QVERIFY2(status.LastSetAside.contains(QLatin1String("QS-9")), qPrintable(status.LastSetAside));
    QCOMPARE(FServer.Value(db, QStringLiteral("SELECT count(*) FROM calibration_records")), QStringLiteral("499"));
    const QList<TSqliteRecordStore::TSetAside> aside = store.SetAsideRecords();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(aside[0].Id, refusedId);
    QVERIFY(UploadStatusText(status).contains(QStringLiteral("被服务器拒绝")));
    // Kept locally, and found again as it was saved.
    QVERIFY(store.Fetch(refusedId));

    // The administrator registers the station: the record goes at the
    // console's next start.
    QVERIFY2(FServer.Psql(db, QStringLiteral("INSERT INTO station_logins VALUES ('%1', 'QS-9', '%2');")
                                  .arg(Login, store.Key().PublicKeyHex())),
             qPrintable(FServer.Error()));
    QTest::qWait(5);  // the next start is later than the refusal
    const TUploadStatus again = PushUntilSettled(local, db);
    QCOMPARE(again.Waiting, 0);
    QCOMPARE(again.SetAside, 0);
    QCOMPARE(FServer.Value(db, QStringLiteral("SELECT count(*) FROM calibration_records")), QStringLiteral("500"));
}

void TestPush::idSquatted()
{
    const QString db = NewLine();
    QVERIFY(!db.isEmpty());
    const QString local = FFolder.filePath(QStringLiteral("squatted/records.sqlite"));
    TSqliteRecordStore store(local);
    const TStationKey squatterKey = TStationKey::LoadOrCreate(FFolder.filePath(QStringLiteral("squatter-key")));
    QVERIFY2(FServer.Psql(db, QStringLiteral("INSERT INTO station_logins VALUES ('%1', '%2', '%3'), ('%4', 'QS-4', '%5');")
                                  .arg(Login, Station, store.Key().PublicKeyHex(), Squatter, squatterKey.PublicKeyHex())),
             qPrintable(FServer.Error()));
    TStoredRecord mine = RecordWith(QStringLiteral("QV24120001"), QStringLiteral("李伟"), Station, {}, 1797400000000);
    store.Save(mine);
    const TStoredRecord next = RecordWith(QStringLiteral("QV24120003"), QStringLiteral("李伟"), Station, {}, 1797400001000);
    store.Save(next);
    store.Close();

    // Another login gets in first under the waiting record's id, with a fail.
    TStoredRecord squat = RecordWith(QStringLiteral("QV24120001"), QStringLiteral("王五"), QStringLiteral("QS-4"), {},
                                     1797400000000);
    squat.Id = mine.Id;
    squat.Verdict = QStringLiteral("fail");
    squat.CanonicalJson = SampleJson(squat, {});
    squat.Sha256 = Sha256Hex(squat.CanonicalJson);
    squat.PublicKey = squatterKey.PublicKeyHex();
    squat.Signature = squatterKey.SignHex(squat.CanonicalJson);
    TPostgresRecordStore squatter(FServer.ConnInfo(db, Squatter));
    QCOMPARE(squatter.Append({{squat, RowDigest(squat)}}).Added, 1);

    const TUploadStatus status = PushUntilSettled(local, db);
    QCOMPARE(status.Waiting, 1);
    QCOMPARE(status.SetAside, 1);
    // Named by its serial number, then why.
    QCOMPARE(status.LastSetAside, QStringLiteral("QV24120001：记录编号冲突：%1").arg(mine.Id));
    QVERIFY(UploadStatusToolTip(status).contains(mine.Id));
    // The other record went; the squatter's row is the server's, and says who.
    QCOMPARE(FServer.Value(db, QStringLiteral("SELECT count(*) FROM calibration_records")), QStringLiteral("2"));
    QCOMPARE(FServer.Value(db, QStringLiteral("SELECT inserted_by FROM calibration_records WHERE id = '%1'").arg(mine.Id)),
             Squatter);
    QCOMPARE(store.Waiting(10).size(), 0);
    QCOMPARE(store.WaitingCount(), 1);
}

SCALES_TEST_CLASS("push", TestPush);

#include "tst_push.moc"
