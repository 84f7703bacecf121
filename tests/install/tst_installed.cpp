// The console as installed: started from a temporary prefix whose program
// folder its user cannot write, it finds the installed English module and
// keeps its settings where it can, from one start to the next.
//
// The tests run as root, which writes anything; the console is then run as
// "nobody" so that the folder's permissions hold for it. An ordinary user
// runs it as itself.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString BuildDir = QStringLiteral(SCALES_BINARY_DIR);
constexpr uid_t Nobody = 65534;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The user the console runs as.
uid_t RunUid()
{
    return geteuid() == 0 ? Nobody : geteuid();
}

bool GiveToRunUser(const QString& path)
{
    return geteuid() != 0 || chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

// What one start of the console says about its files.
struct TRun {
    QString Read, Written, Module;
};

}  // namespace

class TTestInstalled : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void versions_data();
    void versions();
    void validates_data();
    void validates();
    void settingsKept_data();
    void settingsKept();

private:
    static bool Install(const QString& prefix);
    TRun RunConsole(const QString& prefix, const QString& home);

    QTemporaryDir FRoot;
    QString FPrefix;
};

bool TTestInstalled::Install(const QString& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(SCALES_CMAKE), {"--install", BuildDir, "--prefix", prefix});
    if (!install.waitForFinished(120000) || install.exitCode() != 0) {
        qWarning("%s", install.readAll().constData());
        return false;
    }
    return true;
}

void TTestInstalled::initTestCase()
{
    QVERIFY(FRoot.isValid());
    // Others, the console's user among them, may look inside.
    QVERIFY(QFile::setPermissions(FRoot.path(), QFile::Permissions(0x7755)));
    FPrefix = FRoot.filePath("usr");
    QVERIFY(Install(FPrefix));
}

void TTestInstalled::versions_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("console") << "quorvane-scales";
    QTest::newRow("password tool") << "scales-passwd";
    QTest::newRow("simulator") << "module-sim";
    QTest::newRow("command line") << "scales-cli";
}

void TTestInstalled::versions()
{
    // Without a display: the console answers before it needs one.
    QFETCH(QString, program);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(FPrefix + "/bin/" + program, {"--version"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), (program + " " SCALES_VERSION "\n").toUtf8());
}

void TTestInstalled::validates_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{}
                                   << "share/applications/quorvane-scales.desktop";
    QTest::newRow("AppStream data") << "appstreamcli" << QStringList{"validate", "--no-net", "--pedantic"}
                                    << "share/metainfo/com.quorvane.scales.metainfo.xml";
}

void TTestInstalled::validates()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    const QString tool = QStandardPaths::findExecutable(validator);
    if (tool.isEmpty())
        QSKIP(qPrintable(validator + " is not installed (scripts/install-deps installs it)"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args << FPrefix + "/" + file);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAll();
    QVERIFY2(p.exitCode() == 0, out.constData());
    // desktop-file-validate is silent when clean; appstreamcli then only
    // says so.
    QVERIFY2(!out.contains("W:") && !out.contains("E:") && !out.contains("I:") && !out.contains("P:") &&
                 !out.contains("hint:") && !out.contains("warning:") && !out.contains("error:"),
             out.constData());
}

TRun TTestInstalled::RunConsole(const QString& prefix, const QString& home)
{
    QProcess console;
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "scales.files.info=true");
    console.setProcessEnvironment(env);
    console.setWorkingDirectory(home);
    if (geteuid() == 0) {
        console.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)
                _exit(127);
        });
    }
    console.start(prefix + "/bin/quorvane-scales");
    if (!console.waitForStarted())
        return {};

    // The settings are read during the window's creation; the end signal
    // then closes it as the operator would.
    console.setReadChannel(QProcess::StandardError);
    QByteArray log;
    const QDeadlineTimer hang(60000);
    while (!log.contains("settings read from") && console.state() == QProcess::Running && !hang.hasExpired())
        if (console.waitForReadyRead(int(hang.remainingTime())))
            log += console.readAllStandardError();
    console.terminate();
    if (!console.waitForFinished(60000)) {
        console.kill();
        console.waitForFinished();
    }
    log += console.readAllStandardError();
    if (console.exitStatus() != QProcess::NormalExit || console.exitCode() != 0)
        qWarning("console ended with %d: %s", console.exitCode(), log.constData());

    TRun run;
    const QString text = QString::fromUtf8(log);
    const QRegularExpression settings(R"re(settings read from "([^"]*)" written to "([^"]*)")re");
    const QRegularExpression module(R"re(language module "([^"]*)")re");
    if (const auto m = settings.match(text); m.hasMatch()) {
        run.Read = m.captured(1);
        run.Written = m.captured(2);
    }
    if (const auto m = module.match(text); m.hasMatch())
        run.Module = m.captured(1);
    return run;
}

void TTestInstalled::settingsKept_data()
{
    // Whether the console's user may write the station's iap.ini itself;
    // the program folder is read-only to it in both.
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("read-only file: the user's folder") << false;
    QTest::newRow("writable file: written in place") << true;
}

void TTestInstalled::settingsKept()
{
    QFETCH(bool, fileWritable);
    QTemporaryDir root;
    QVERIFY(QFile::setPermissions(root.path(), QFile::Permissions(0x7755)));
    const QString prefix = root.filePath("usr"), bin = prefix + "/bin", station = bin + "/iap.ini";
    const QString home = root.filePath("home"), user = home + "/config/quorvane-scales/iap.ini";
    QVERIFY(Install(prefix));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(GiveToRunUser(home));

    // 14400 is no item of the baud box, so the box is left empty and the
    // write shows as "BAUDRATE=".
    const QByteArray stationText =
        "; bench 3\n[COMMUNICATION]\nCOM=\nBAUDRATE=14400\n[PARA]\nLANGUAGE=1033\nCALPASSWORD=$argon2id$x\n";
    QVERIFY(WriteFile(station, stationText));
    if (fileWritable)
        QVERIFY(GiveToRunUser(station));
    else
        QVERIFY(QFile::setPermissions(station, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList programFolder = QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(QFile::setPermissions(bin, QFile::Permissions(0x5555)));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(bin, QFile::Permissions(0x7755)); });
    QVERIFY2(access(QFile::encodeName(bin).constData(), W_OK) != 0 || RunUid() != geteuid(),
             "the program folder is writable");

    const QString target = fileWritable ? station : user;
    const TRun first = RunConsole(prefix, home);
    QCOMPARE(first.Module, prefix + "/share/quorvane-scales/quorvane-scales.ENU");
    QCOMPARE(first.Read, station);
    QCOMPARE(first.Written, target);
    QByteArray written = stationText;
    written.replace("BAUDRATE=14400", "BAUDRATE=");
    QCOMPARE(ReadAll(target), written);
    if (!fileWritable)
        QCOMPARE(ReadAll(station), stationText);
    else
        QVERIFY(!QFileInfo::exists(user));
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), programFolder);

    // The next start reads what the last one kept.
    QByteArray edited = written;
    edited.replace("BAUDRATE=", "BAUDRATE=57600");
    QVERIFY(WriteFile(target, edited));
    const TRun second = RunConsole(prefix, home);
    QCOMPARE(second.Read, target);
    QCOMPARE(second.Written, target);
    QCOMPARE(ReadAll(target), edited);
}

QTEST_GUILESS_MAIN(TTestInstalled)

#include "tst_installed.moc"
