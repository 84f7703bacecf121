// The way to the shared database (iap.ini's [RECORDS] DATABASE= is read by
// the one settings reader, tests/app/tst_settings recordsDatabase): the libpq
// connection string taken apart and handed to Qt's driver, a server's
// message made short for the status bar; and that what the string says
// reaches libpq, against the test's own server.
#include "ERecordStoreError.h"
#include "PgConnInfo.h"
#include "PgServer.h"
#include "RecordSamples.h"
#include "PostgresRecordStore.h"
#include "TStationKey.h"
#include "TestRunner.h"
#include "UploadStatus.h"

#include <QtTest>

// Registers QList<TPgOption> as a metatype so that QTest::addColumn and QFETCH can carry a whole
// expected option list in each data row.
Q_DECLARE_METATYPE(QList<TPgOption>)

class TestConnInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void forDriver_data();
    void forDriver();
    void reachesLibpq_data();
    void reachesLibpq();
    void shortMessage_data();
    void shortMessage();
    void statusText_data();
    void statusText();
    void megabyteString();

private:
    // One server serves the whole class. It is started once in initTestCase, and reachesLibpq
    // creates a differently named database on it for each row.
    TPgServer FServer;
};

void TestConnInfo::initTestCase()
{
    // A failed start stops every test in the class, and the message is the server's own error
    // text.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Error()));
}

void TestConnInfo::parse_data()
{
    QTest::addColumn<QString>("connInfo");
    QTest::addColumn<QList<TPgOption>>("options");
    QTest::addColumn<bool>("bProblem");
    using L = QList<TPgOption>;
    // Each row holds the string, the options expected in their order, and whether ParseConnInfo
    // must report a Problem. The options are compared only when no problem is expected.
    QTest::newRow("service") << QStringLiteral("service=factory") << L{{"service", "factory"}} << false;
    // Options come in libpq's order of its keywords, each once.
    QTest::newRow("blanks around =") << QStringLiteral("  host = db.line3\tdbname =scales ")
                                     << L{{"dbname", "scales"}, {"host", "db.line3"}} << false;
    QTest::newRow("quoted") << QStringLiteral("application_name='line 3 \\'east\\' \\\\ x' sslmode=require")
                            << L{{"application_name", "line 3 'east' \\ x"}, {"sslmode", "require"}} << false;
    // An empty quoted value is still a present option: it is kept with an empty string, not
    // dropped.
    QTest::newRow("empty value") << QStringLiteral("options=''") << L{{"options", ""}} << false;
    QTest::newRow("escape unquoted") << QStringLiteral("dbname=a\\ b") << L{{"dbname", "a b"}} << false;
    QTest::newRow("no =") << QStringLiteral("service") << L{} << true;
    QTest::newRow("no keyword") << QStringLiteral("=x") << L{} << true;
    QTest::newRow("open quote") << QStringLiteral("dbname='scales") << L{} << true;
    // The URI form is refused as a problem; it is not taken apart.
    QTest::newRow("URI") << QStringLiteral("postgresql://db.line3/scales") << L{} << true;
    QTest::newRow("a semicolon in a keyword") << QStringLiteral("password;='secret'") << L{} << true;
    // Only keywords libpq knows are accepted, so a misspelt one is a problem and is not passed on.
    QTest::newRow("an unknown keyword") << QStringLiteral("hots=db") << L{} << true;
    // libpq drops a backslash that ends an unquoted value.
    QTest::newRow("a trailing backslash") << QStringLiteral("dbname=scales\\") << L{{"dbname", "scales"}} << false;
    // A repeated keyword leaves one entry, and it holds the last value, b.
    QTest::newRow("a repeated keyword") << QStringLiteral("dbname=a dbname=b") << L{{"dbname", "b"}} << false;
}

void TestConnInfo::parse()
{
    QFETCH(QString, connInfo);
    QFETCH(QList<TPgOption>, options);
    QFETCH(bool, bProblem);
    // ParseConnInfo returns the options together with a Problem string; an empty Problem means the
    // parse succeeded.
    const TPgConnInfo info = ParseConnInfo(connInfo);
    QCOMPARE(!info.Problem.isEmpty(), bProblem);
    // When a problem is expected the options go unchecked, so the L{} in those rows is only
    // filler.
    if (!bProblem)
        QCOMPARE(info.Options, options);
}

void TestConnInfo::forDriver_data()
{
    QTest::addColumn<QString>("connInfo");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("problem");  // a part of it; empty: none
    // Without connect_timeout, connect_timeout=5 is appended after the quoted options. With one,
    // as in the next row, the given value is kept and nothing is appended.
    QTest::newRow("timeout added") << QStringLiteral("service=factory")
                                   << QStringLiteral("service='factory' connect_timeout=5") << QString() << QString()
                                   << QString();
    QTest::newRow("timeout kept") << QStringLiteral("host=db connect_timeout=20 sslmode=verify-full")
                                  << QStringLiteral("connect_timeout='20' host='db' sslmode='verify-full'") << QString()
                                  << QString() << QString();
    QTest::newRow("last one counts") << QStringLiteral("dbname=a host=h dbname=b")
                                     << QStringLiteral("dbname='b' host='h' connect_timeout=5") << QString() << QString()
                                     << QString();
    // A doubled quote is not an escape here, so the string fails to parse. The options column of
    // this row goes unchecked because a problem is expected.
    QTest::newRow("doubled quote is not libpq's") << QStringLiteral("application_name='it''s'")
                                 << QStringLiteral("application_name='it' connect_timeout=5") << QString() << QString()
                                 << QStringLiteral("无法解析");
    QTest::newRow("a password behind a semicolon") << QStringLiteral("host=db password;='secret'") << QString() << QString()
                                                   << QString() << QStringLiteral("无法解析");
    QTest::newRow("a password quoted oddly") << QStringLiteral("host=db pass\\word='secret'") << QString() << QString()
                                             << QString() << QStringLiteral("无法解析");
    // A password is refused, with a problem pointing to ~/.pgpass, even when it sits beside a
    // service keyword.
    QTest::newRow("a password in a service string") << QStringLiteral("service=f password='x y'") << QString()
                                                    << QString() << QString() << QStringLiteral("~/.pgpass");
    // Host and dbname values with a semicolon leave the options and travel in the driver's Host
    // and DatabaseName fields. Qt's QPSQL connect options are separated by semicolons. Without a
    // semicolon, as in "timeout kept", host stays among the options.
    QTest::newRow("semicolons in names") << QStringLiteral("host='/tmp/a;b' dbname='x;y' port=5432")
                                         << QStringLiteral("port='5432' connect_timeout=5") << QStringLiteral("/tmp/a;b")
                                         << QStringLiteral("x;y") << QString();
    // A semicolon in any other keyword has no separate field to go to, so the problem names that
    // keyword.
    QTest::newRow("semicolon elsewhere") << QStringLiteral("sslrootcert='/a;b'") << QString() << QString() << QString()
                                         << QStringLiteral("sslrootcert");
    QTest::newRow("password") << QStringLiteral("host=db password=secret") << QString() << QString() << QString()
                              << QStringLiteral("~/.pgpass");
    // passfile is an ordinary option and passes through, quoted, ahead of the added timeout.
    QTest::newRow("passfile") << QStringLiteral("passfile=/etc/scales/pgpass")
                              << QStringLiteral("passfile='/etc/scales/pgpass' connect_timeout=5") << QString()
                              << QString() << QString();
}

void TestConnInfo::forDriver()
{
    QFETCH(QString, connInfo);
    QFETCH(QString, options);
    QFETCH(QString, host);
    QFETCH(QString, database);
    QFETCH(QString, problem);
    const TQpsqlConnection c = QpsqlConnection(connInfo);
    if (!problem.isEmpty()) {
        // Only a fragment of Problem is required, so the wording around it may change. The whole
        // text is shown on failure.
        QVERIFY2(c.Problem.contains(problem), qPrintable(c.Problem));
        return;
    }
    // With no problem expected, Problem must be exactly empty and all three outputs must match
    // exactly.
    QCOMPARE(c.Problem, QString());
    QCOMPARE(c.ConnectOptions, options);
    QCOMPARE(c.Host, host);
    QCOMPARE(c.DatabaseName, database);
}

void TestConnInfo::reachesLibpq_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a service from PGSERVICEFILE") << QStringLiteral("service");
    QTest::newRow("a database named with a quote and a semicolon") << QStringLiteral("odd name");
    QTest::newRow("sslmode and application_name") << QStringLiteral("options");
}

// The same records reached each way: the store opens, writes and reads.
void TestConnInfo::reachesLibpq()
{
    QFETCH(QString, how);
    TPgServer& server = FServer;
    // The name includes the row's word, so each row writes into a database of its own on the
    // shared server.
    const QString line = QStringLiteral("line_") + how;
    // The folder holds the service file and the station key, and it is removed when the function
    // returns.
    QTemporaryDir dir;
    QString connInfo;
    if (how == QLatin1String("service")) {
        QVERIFY(server.CreateDatabase(line));
        const QString services = dir.filePath(QStringLiteral("pg_service.conf"));
        QFile file(services);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The service points host at the server's socket folder. The store sees only
        // service=factory, so the records arriving proves that libpq read the file named by
        // PGSERVICEFILE.
        file.write(QStringLiteral("[factory]\nhost=%1\ndbname=%2\nuser=postgres\n").arg(server.SocketFolder(), line).toUtf8());
        file.close();
        // The variable holds for the whole process; it is cleared at the end so that later rows
        // and tests use the default lookup.
        qputenv("PGSERVICEFILE", QFile::encodeName(services));
        connInfo = QStringLiteral("service=factory");
    } else if (how == QLatin1String("odd name")) {
        // The name has a space, a semicolon and a quote, which exercises quoting in the string and
        // the move of a semicolon-bearing dbname into DatabaseName.
        QVERIFY(server.CreateDatabase(QStringLiteral("line 3; o'k")));
        connInfo = server.ConnInfo(QStringLiteral("line 3; o'k"));
    } else {
        QVERIFY(server.CreateDatabase(line));
        // The appended options use the same escaped-quote form that parse checks, here sent to a
        // real server.
        connInfo = server.ConnInfo(line) +
                   QStringLiteral(" sslmode=disable application_name='scales \\'test\\''");
    }
    {
        // The store lives in its own block, so it is destroyed, with its connection, before
        // PGSERVICEFILE is cleared.
        TPostgresRecordStore store(connInfo);
        // Save needs a signing key; this one is loaded from the temporary folder, or created there
        // on the first use.
        store.SetSigningKey(TStationKey::LoadOrCreate(dir.filePath(QStringLiteral("station-key"))));
        const TStoredRecord r = SampleRecord(QStringLiteral("L"), 1);
        store.Save(r);
        TStoredRecord back = store.Fetch(r.Id)->Record;
        // The signature the server returns must verify against the returned public key and the
        // sample's canonical JSON.
        QVERIFY(TStationKey::Verify(back.PublicKey, r.CanonicalJson, back.Signature));
        // Signature, key, inserting login and receive time are filled in on the way, so they are
        // cleared before the rest is compared with the sample.
        back.Signature.clear();
        back.PublicKey.clear();
        back.InsertedBy.clear();
        back.ReceivedMs = 0;
        QCOMPARE(back, r);
    }
    qunsetenv("PGSERVICEFILE");
}

void TestConnInfo::shortMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Only the text after FATAL: is kept, behind a fixed lead, and the trailing newline is
    // dropped.
    QTest::newRow("password") << QStringLiteral("connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  "
                                                "password authentication failed for user \"pwuser\"\n")
                              << QStringLiteral("无法连接数据库服务器：password authentication failed for user \"pwuser\"");
    // A message without a FATAL or ERROR marker is kept whole, apart from the trailing newline.
    QTest::newRow("host") << QStringLiteral("could not translate host name \"db.invalid\" to address: Name or service "
                                            "not known\n")
                          << QStringLiteral("could not translate host name \"db.invalid\" to address: Name or service not "
                                            "known");
    // The ERROR: marker and the following line with the SQLSTATE code are both dropped.
    QTest::newRow("error") << QStringLiteral("ERROR:  permission denied for table calibration_records\n(42501)")
                           << QStringLiteral("permission denied for table calibration_records");
    // 200 characters are cut to 119 plus an ellipsis, 120 in all.
    QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(119, QLatin1Char('x')) + QChar(0x2026);
}

void TestConnInfo::shortMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ShortServerMessage(message), shown);
}

void TestConnInfo::statusText_data()
{
    QTest::addColumn<TUploadStatus>("status");
    QTest::addColumn<QString>("text");
    // With no server there is no text, even though 3 records wait.
    QTest::newRow("no server") << TUploadStatus{false, 3, {}} << QString();
    // With nothing waiting there is no text, even though a reason is set.
    QTest::newRow("nothing waits") << TUploadStatus{true, 0, QStringLiteral("x")} << QString();
    QTest::newRow("waiting") << TUploadStatus{true, 3, {}} << QStringLiteral("3 条记录待上传");
    QTest::newRow("and why") << TUploadStatus{true, 1, QStringLiteral("timeout expired")}
                             << QStringLiteral("1 条记录待上传（timeout expired）");
    // The fourth and fifth fields are the count the server refused and the reason, added after the
    // waiting count.
    QTest::newRow("set aside") << TUploadStatus{true, 2, {}, 1, QStringLiteral("记录编号冲突：x")}
                               << QStringLiteral("2 条记录待上传，其中 1 条被服务器拒绝：记录编号冲突：x");
    // When the station's own file is unreadable, its reason is shown alone.
    QTest::newRow("the station's file unreadable")
        << TUploadStatus{false, 0, {}, 0, {}, QStringLiteral("记录文件无法读取：file is not a database")}
        << QStringLiteral("记录文件无法读取：file is not a database");
    // The prefix is 9 characters, up to and including the opening bracket. 9 + (MaxStatusChars −
    // 10) + 1 ellipsis gives exactly MaxStatusChars.
    QTest::newRow("a 1 MB reason") << TUploadStatus{true, 1, QString(1 << 20, QLatin1Char('x'))}
                                   << QStringLiteral("1 条记录待上传（") + QString(MaxStatusChars - 10, QLatin1Char('x')) +
                                          QChar(0x2026);
}

void TestConnInfo::statusText()
{
    QFETCH(TUploadStatus, status);
    QFETCH(QString, text);
    QCOMPARE(UploadStatusText(status), text);
    // The tooltip holds the whole, up to its own limit.
    const QString tip = UploadStatusToolTip(status);
    QVERIFY(tip.size() <= MaxToolTipChars);
    if (!text.isEmpty())
        QVERIFY(tip.startsWith(text.chopped(text.endsWith(QChar(0x2026)) ? 1 : 0)));
    else
        QVERIFY(tip.isEmpty());
}

// A string of a megabyte, 116,000 keywords: read once, in time linear in
// its length (no timed assertion: bench_records would measure it).
void TestConnInfo::megabyteString()
{
    // 524,288 d's, then 116,000 copies of " host=h" at 7 characters each, about 1.34 million
    // characters in all.
    QString connInfo = QStringLiteral("dbname=") + QString(1 << 19, QLatin1Char('d'));
    for (int i = 0; i < 116000; ++i)
        connInfo += QStringLiteral(" host=h");
    const TPgConnInfo info = ParseConnInfo(connInfo);
    QCOMPARE(info.Problem, QString());
    // The 116,000 hosts collapse into one entry, so only dbname and host remain.
    QCOMPARE(info.Options.size(), 2);
    const TQpsqlConnection c = QpsqlConnection(connInfo);
    QCOMPARE(c.Problem, QString());
    // Only the last host survives, and the default timeout is appended after it.
    QVERIFY(c.ConnectOptions.endsWith(QLatin1String("host='h' connect_timeout=5")));
}

SCALES_TEST_CLASS("conninfo", TestConnInfo);

#include "tst_conninfo.moc"
