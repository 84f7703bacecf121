// scripts/run --simulate as a newcomer runs it, on a terminal: the console
// opens the simulator's port, what is typed on the terminal drives the
// simulator (the console's weight follows it), the session's calibration
// password is printed, and quit ends both programs.
#include "EventLoop.h"
#include "PtyTerminal.h"
#include "TestRunner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestSimulate : public QObject {
    Q_OBJECT
private slots:
    void terminalDrivesTheSimulator();
};

void TestSimulate::terminalDrivesTheSimulator()
{
    TPtyTerminal terminal;
    QVERIFY(terminal.IsOpen());
    QTemporaryDir home;
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("TMPDIR", home.path());
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "scales.state.info=true");
    env.insert("SCALES_BUILD_DIR", SCALES_BUILD_DIR);
    env.insert("SCALES_NO_BUILD", "1");
    QProcess run;
    run.setProcessEnvironment(env);
    terminal.Attach(run);
    run.start(QStringLiteral(SCALES_SOURCE_DIR "/scripts/run"), {"--simulate"});
    QVERIFY(run.waitForStarted());

    // The script names the console's log, where the console tells what it shows.
    // A whole line: the name ends at its line break.
    const QRegularExpression logLine("Console messages: (\\S+)\r?\n");
    QString log;
    QVERIFY2(IdleUntil([&] {
                 const auto m = logLine.match(QString::fromUtf8(terminal.Output()));
                 log = m.captured(1);
                 return m.hasMatch();
             }, 30000),
             terminal.Output().constData());
    const QString printed = QString::fromUtf8(terminal.Output());
    QVERIFY2(printed.contains("Calibration password for this session: demo"), qPrintable(printed));
    const QString session = QFileInfo(log).absolutePath();
    QVERIFY2(QFile(session + "/iap.ini").open(QIODevice::ReadOnly), qPrintable(session));
    const auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto showing = [&](const QString& weight) {
        return logged().contains(QStringLiteral("scales.state: frmMain lblWeight ") + weight + '\n');
    };
    // The port open at start, the empty platform read.
    QVERIFY2(IdleUntil([&] { return showing("S0"); }, 30000), qPrintable(logged()));

    QVERIFY(terminal.Type("load 1500\n"));
    QVERIFY2(IdleUntil([&] { return showing("S1500"); }, 30000), qPrintable(logged()));

    // quit ends the simulator, and the console with it; the session's files go.
    QVERIFY(terminal.Type("quit\n"));
    QVERIFY(run.waitForFinished(30000));
    QVERIFY(!QFileInfo::exists(session));
}

SCALES_TEST_CLASS("simulate", TestSimulate);

#include "tst_simulate.moc"
