// Nothing lost: every record in the station's file first, then on the
// line's server, once, whatever happens between. Consoles are records-writer
// processes; the server is the test's own.
#include "ERecordStoreError.h"
#include "PgServer.h"
#include "RecordSamples.h"
#include "PostgresRecordStore.h"
#include "StationRecords.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

constexpr int Stations = 8;
constexpr int PerStation = 100;
// A guard against a hang, not a measure: the slowest machine is far inside it.
constexpr int ProcessMs = 240000;
constexpr int StatusMs = 60000;
const QString Password = QStringLiteral("right-horse");
const TPushTiming Fast{50, 400, 50};

// A records-writer with its output in lines.
class TWriter {
public:
    explicit TWriter(const QStringList& arguments, bool bUnprivileged = false)
    {
        const QStringList command = bUnprivileged ? TPgServer::Unprivileged(QStringLiteral(RECORDS_WRITER), arguments)
                                                  : QStringList{QStringLiteral(RECORDS_WRITER)} + arguments;
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(command.first(), command.mid(1));
    }
    ~TWriter()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    // Waits for a line that starts with `start`; gives it, empty at the end.
    QString WaitFor(const QString& start)
    {
        for (;;) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                FLines << line;
                if (line.startsWith(start))
                    return line;
            }
            if (!FProcess.waitForReadyRead(ProcessMs))
                return {};
        }
    }
    void Send(const QByteArray& line) { FProcess.write(line + '\n'); }
    // Ends normally with `code`.
    bool Finished(int code = 0)
    {
        if (!FProcess.waitForFinished(ProcessMs))
            return false;
        FLines << QString::fromUtf8(FProcess.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == code;
    }
    bool Killed()
    {
        return FProcess.waitForFinished(ProcessMs) && FProcess.exitStatus() == QProcess::CrashExit;
    }
    const QStringList& Lines() const { return FLines; }

private:
    QProcess FProcess;
    QStringList FLines;
};

// A Unix socket that takes connections (the kernel's backlog) and never
// answers: a server that hangs.
class TSilentSocket {
public:
    ~TSilentSocket()
    {
        if (FFd >= 0)
            close(FFd);
    }
    bool Listen(const QString& path)
    {
        FFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (FFd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        return bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(FFd, 64) == 0;
    }

private:
    int FFd = -1;
};

}  // namespace

class TestOutbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pushesWhatIsSaved();
    void eightStationsAtOnce();
    void serverStoppedMidRun();
    void killedBeforePush_data();
    void killedBeforePush();
    void serverUnreachable_data();
    void serverUnreachable();
    void localFileReadOnly();
    void diskFull();

private:
    QString NewDatabase(const QString& owner = QStringLiteral("postgres"));
    QString NewLocalPath();
    qint64 ServerValue(const QString& database, const QString& sql);

    TPgServer FServer;
    QTemporaryDir FFolder;
    int FCount = 0;
};

void TestOutbox::initTestCase()
{
    QVERIFY(FFolder.isValid());
    TPgServer::TOptions options;
    options.HbaLines << QStringLiteral("local all pwuser scram-sha-256");
    QVERIFY2(FServer.Start(options), qPrintable(FServer.Error()));
    QVERIFY2(FServer.Psql(QStringLiteral("postgres"),
                          QStringLiteral("CREATE ROLE pwuser LOGIN PASSWORD '%1';").arg(Password)),
             qPrintable(FServer.Error()));
}

QString TestOutbox::NewDatabase(const QString& owner)
{
    const QString name = QStringLiteral("line_%1").arg(++FCount);
    return FServer.CreateDatabase(name, owner) ? name : QString();
}

QString TestOutbox::NewLocalPath()
{
    return FFolder.filePath(QStringLiteral("station_%1/records.sqlite").arg(++FCount));
}

// -1 when the query failed (no table yet: nothing pushed).
qint64 TestOutbox::ServerValue(const QString& database, const QString& sql)
{
    const QString v = FServer.Value(database, sql);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : -1;
}

void TestOutbox::pushesWhatIsSaved()
{
    const QString db = NewDatabase();
    QVERIFY(!db.isEmpty());
    const QString local = NewLocalPath();
    QList<TStoredRecord> saved;
    {
        TStationRecords keeper(local, FServer.ConnInfo(db), Fast);
        for (int i = 0; i < 5; ++i) {
            saved << SampleRecord(QStringLiteral("K"), i);
            keeper.Save(saved.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(keeper.UploadStatus(), (TUploadStatus{true, 0, {}}), StatusMs);
        QCOMPARE(keeper.Count({}), 5);
    }
    TPostgresRecordStore server(FServer.ConnInfo(db));
    QCOMPARE(server.Count({}), 5);
    // Registered, the station's key vouches for its records on the server.
    const QString key = TSqliteRecordStore(local).Key().PublicKeyHex();
    QVERIFY2(FServer.Psql(db, QStringLiteral("INSERT INTO station_logins VALUES ('postgres', 'K', '%1');").arg(key)),
             qPrintable(FServer.Error()));
    for (const TStoredRecord& r : saved) {
        const std::optional<TFoundRecord> there = server.Fetch(r.Id);
        QVERIFY(there);
        QCOMPARE(there->Record.InsertedBy, QStringLiteral("postgres"));
        TStoredRecord sent = there->Record;
        QCOMPARE(sent.PublicKey, key);
        sent.Signature.clear();
        sent.PublicKey.clear();
        sent.InsertedBy.clear();
        sent.ReceivedMs = 0;
        QCOMPARE(sent, r);
        QVERIFY2(there->Integrity == TRecordIntegrity::Intact, qPrintable(there->Check.Problem));
    }
    QCOMPARE(TSqliteRecordStore(local).WaitingCount(), 0);
}

// Eight consoles on one fresh database at once: they make its tables
// together, and every record arrives once.
void TestOutbox::eightStationsAtOnce()
{
    const QString db = NewDatabase();
    QVERIFY(!db.isEmpty());
    std::vector<std::unique_ptr<TWriter>> writers;
    QStringList paths;
    for (int k = 0; k < Stations; ++k) {
        paths << NewLocalPath();
        writers.push_back(std::make_unique<TWriter>(
            QStringList{"--local", paths.last(), "--server", FServer.ConnInfo(db), "--prefix",
                        QStringLiteral("S%1").arg(k), "--count", QString::number(PerStation)}));
    }
    for (auto& w : writers) {
        QVERIFY2(w->Finished(), qPrintable(w->Lines().join(QLatin1Char('\n'))));
        QVERIFY(w->Lines().contains(QLatin1String("pushed")));
    }
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(*) FROM calibration_records")), Stations * PerStation);
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(DISTINCT serial_number) FROM calibration_records")),
             Stations * PerStation);
    for (const QString& path : paths) {
        TSqliteRecordStore local(path);
        QCOMPARE(local.Count({}), PerStation);
        QCOMPARE(local.WaitingCount(), 0);
    }
}

// The server goes down halfway, as in a crash: the consoles keep saving,
// each record is in its station's file, and all arrive once it is back.
void TestOutbox::serverStoppedMidRun()
{
    const QString db = NewDatabase();
    QVERIFY(!db.isEmpty());
    std::vector<std::unique_ptr<TWriter>> writers;
    QStringList paths;
    for (int k = 0; k < Stations; ++k) {
        paths << NewLocalPath();
        writers.push_back(std::make_unique<TWriter>(
            QStringList{"--local", paths.last(), "--server", FServer.ConnInfo(db), "--prefix",
                        QStringLiteral("M%1").arg(k), "--count", QString::number(PerStation), "--pause-at",
                        QString::number(PerStation / 2)}));
    }
    for (auto& w : writers)
        QCOMPARE(w->WaitFor(QStringLiteral("paused")), QStringLiteral("paused"));
    QVERIFY2(FServer.Stop(true), qPrintable(FServer.Error()));
    for (auto& w : writers)
        w->Send("go");
    for (auto& w : writers)
        QCOMPARE(w->WaitFor(QStringLiteral("written")), QStringLiteral("written %1").arg(PerStation));
    for (const QString& path : paths) {
        TSqliteRecordStore local(path);
        QCOMPARE(local.Count({}), PerStation);
        // What was saved after the stop cannot have gone.
        QVERIFY(local.WaitingCount() >= PerStation / 2);
    }
    QVERIFY2(FServer.Restart(), qPrintable(FServer.Error()));
    for (auto& w : writers)
        QVERIFY2(w->Finished(), qPrintable(w->Lines().join(QLatin1Char('\n'))));
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(*) FROM calibration_records")), Stations * PerStation);
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(DISTINCT serial_number) FROM calibration_records")),
             Stations * PerStation);
}

void TestOutbox::killedBeforePush_data()
{
    QTest::addColumn<bool>("bLocalOnly");
    // The kill lands right after the local commit: nothing could be sent.
    QTest::newRow("after the local commit") << true;
    // The kill lands wherever the push has got to: before, inside the
    // server's transaction, or between its commit and the local mark.
    QTest::newRow("while pushing") << false;
}

void TestOutbox::killedBeforePush()
{
    QFETCH(bool, bLocalOnly);
    const QString db = NewDatabase();
    QVERIFY(!db.isEmpty());
    const QString local = NewLocalPath();
    QStringList first{"--local", local, "--prefix", "X", "--count", "30", "--kill-after", "20"};
    if (bLocalOnly)
        first << "--local-only";
    else
        first << "--server" << FServer.ConnInfo(db);
    {
        TWriter killed(first);
        QVERIFY(killed.Killed());
    }
    QCOMPARE(TSqliteRecordStore(local).Count({}), 20);
    if (bLocalOnly)
        QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(*) FROM calibration_records")), -1);

    TWriter next({"--local", local, "--server", FServer.ConnInfo(db)});
    QVERIFY2(next.Finished(), qPrintable(next.Lines().join(QLatin1Char('\n'))));
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(*) FROM calibration_records")), 20);
    QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(DISTINCT serial_number) FROM calibration_records")), 20);
    QCOMPARE(TSqliteRecordStore(local).WaitingCount(), 0);
}

void TestOutbox::serverUnreachable_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");  // part of the status; empty: the records go through
    QTest::newRow("wrong password") << QStringLiteral("wrong password") << QStringLiteral("password authentication failed");
    QTest::newRow("no password") << QStringLiteral("no password") << QStringLiteral("no password supplied");
    QTest::newRow("right password from the passfile") << QStringLiteral("right password") << QString();
    QTest::newRow("unknown host") << QStringLiteral("unknown host") << QStringLiteral("could not translate host name");
    QTest::newRow("no server at the socket") << QStringLiteral("no server") << QStringLiteral("无法连接数据库服务器");
    // Takes the connection and says nothing: the saves go on meanwhile, and
    // closing the console does not wait for it.
    QTest::newRow("server that never answers") << QStringLiteral("silent") << QStringLiteral("timeout expired");
    QTest::newRow("password in iap.ini") << QStringLiteral("password in string") << QStringLiteral("~/.pgpass");
    QTest::newRow("URI") << QStringLiteral("uri") << QStringLiteral("URI");
}

// The status says why, the records wait in the station's file; with the
// password in the passfile they go through.
void TestOutbox::serverUnreachable()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
    const QString db = NewDatabase(QStringLiteral("pwuser"));
    QVERIFY(!db.isEmpty());
    QTemporaryDir dir;
    const QString passfile = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile file(passfile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("*:*:*:pwuser:%1\n").arg(how == QLatin1String("wrong password") ? QStringLiteral("wrong")
                                                                                                  : Password)
                       .toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString user = FServer.ConnInfo(db, QStringLiteral("pwuser"));
    const QString connInfo =
        how == QLatin1String("wrong password") || how == QLatin1String("right password")
            ? user + QStringLiteral(" passfile=") + PgQuoted(passfile)
        : how == QLatin1String("no password")
            ? user + QStringLiteral(" passfile=") + PgQuoted(dir.filePath(QStringLiteral("none")))
        : how == QLatin1String("unknown host")      ? QStringLiteral("host=no-such-host.invalid dbname=scales")
        : how == QLatin1String("no server") || how == QLatin1String("silent")
            ? QStringLiteral("host=%1 dbname=scales").arg(PgQuoted(dir.path()))
        : how == QLatin1String("password in string") ? user + QStringLiteral(" password=") + Password
                                                     : QStringLiteral("postgresql://localhost/scales");

    TSilentSocket silent;
    if (how == QLatin1String("silent"))
        QVERIFY(silent.Listen(dir.filePath(QStringLiteral(".s.PGSQL.5432"))));

    const QString local = NewLocalPath();
    if (why.isEmpty()) {
        // The login makes the tables (it owns the database); the
        // administrator registers the station and its key for it.
        QCOMPARE(TPostgresRecordStore(connInfo).Count({}), 0);
        QVERIFY2(FServer.Psql(db, QStringLiteral("INSERT INTO station_logins VALUES ('pwuser', 'U', '%1');")
                                      .arg(TSqliteRecordStore(local).Key().PublicKeyHex())),
                 qPrintable(FServer.Error()));
    }
    TStationRecords keeper(local, connInfo, Fast);
    for (int i = 0; i < 3; ++i)
        keeper.Save(SampleRecord(QStringLiteral("U"), i));
    if (why.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(keeper.UploadStatus(), (TUploadStatus{true, 0, {}}), StatusMs);
        QCOMPARE(ServerValue(db, QStringLiteral("SELECT count(*) FROM calibration_records")), 3);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(keeper.UploadStatus().Waiting == 3 && keeper.UploadStatus().Problem.contains(why),
                             StatusMs);
    const QString text = UploadStatusText(keeper.UploadStatus());
    QVERIFY2(text.startsWith(QStringLiteral("3 条记录待上传")) && text.contains(why), qPrintable(text));
    QCOMPARE(keeper.Count({}), 3);
    QCOMPARE(TSqliteRecordStore(local).WaitingCount(), 3);
}

// A station's file that cannot be written: the save says so and keeps
// nothing half; once it can be written, the same save goes through.
void TestOutbox::localFileReadOnly()
{
    QTemporaryDir dir(QStringLiteral("/tmp/scales-ro-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    TSqliteRecordStore(path).Save(SampleRecord(QStringLiteral("RO"), 0));

    // As root the writer runs as nobody, to whom the folder and file are
    // read-only; else they are made so.
    const bool root = geteuid() == 0;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        TWriter writer({"--local", path, "--prefix", "RO2", "--count", "1"}, root);
        QVERIFY(writer.Finished(3));
        const QString error = writer.Lines().filter(QStringLiteral("error ")).value(0);
        QVERIFY2(error.contains(QStringLiteral("只读")) && error.contains(path), qPrintable(error));
    }
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(TSqliteRecordStore(path).Count({}), 1);
    {
        TWriter writer({"--local", path, "--prefix", "RO2", "--count", "1"});
        QVERIFY(writer.Finished());
    }
    QCOMPARE(TSqliteRecordStore(path).Count({}), 2);
}

// The station's file on a full disk (a small tmpfs in a mount namespace of
// the writer's own): the save says so, and every record reported saved is
// there.
void TestOutbox::diskFull()
{
    const bool root = geteuid() == 0;
    const QStringList unshare = root ? QStringList{"unshare", "--mount", "--propagation", "private"}
                                     : QStringList{"unshare", "--user", "--map-root-user", "--mount", "--propagation",
                                                   "private"};
    if (QProcess::execute(unshare.first(), unshare.mid(1) + QStringList{"true"}) != 0)
        QSKIP("no mount namespace here to make a small file system in");
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QString path = mountPoint.filePath(QStringLiteral("records.sqlite"));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 9\n"
        "\"$2\" --local \"$1/records.sqlite\" --prefix F --count 100000\n"
        "\"$2\" --local \"$1/records.sqlite\" --report\n");
    QProcess p;
    p.start(unshare.first(), unshare.mid(1) + QStringList{"sh", "-c", script, "sh", mountPoint.path(), RECORDS_WRITER});
    QVERIFY(p.waitForFinished(ProcessMs));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString error = lines.filter(QStringLiteral("error ")).value(0);
    QVERIFY2(error.contains(QStringLiteral("磁盘已满")) && error.contains(path), qPrintable(lines.join(QLatin1Char('\n'))));
    const QStringList saved = lines.filter(QRegularExpression(QStringLiteral("^saved ")));
    QVERIFY(!saved.isEmpty());
    QCOMPARE(lines.last(), QStringLiteral("records %1 waiting %1").arg(saved.last().mid(6)));
}

SCALES_TEST_CLASS("outbox", TestOutbox);

#include "tst_outbox.moc"
