// module-sim as the console meets it: through TComm on the port path it
// prints, with load changes on its standard input. What the simulator does
// with requests and commands is tested in-process; here is what only the
// program shows: its command line, its loop, the pty and the link.
#include "CommandFrame.h"
#include "ModuleSimRecords.h"
#include "TComm.h"
#include "TestRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

using modulesimtest::LastRecordIn;
using modulesimtest::RecordCount;

namespace {

// One running simulator and the console end of its port.
class TSim {
public:
    explicit TSim(const QStringList& args = {"--rate", "20"})
    {
        FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProc.start(QStringLiteral(MODULE_SIM), args);
        if (!FProc.waitForStarted(5000) || !FProc.waitForReadyRead(5000))
            return;
        Port = QString::fromLocal8Bit(FProc.readLine().trimmed());
        Comm.CommName = Port;
        Comm.Inx_XonXoffFlow = Comm.Outx_XonXoffFlow = false;
        Comm.ReadIntervalTimeout = 5;
        Comm.OnReceiveData = [this](TComm*, const std::uint8_t* b, std::uint16_t n) {
            Rx.append(reinterpret_cast<const char*>(b), n);
        };
        Comm.StartComm();
    }
    ~TSim()
    {
        Comm.StopComm();
        FProc.write("quit\n");
        FProc.closeWriteChannel();
        if (!FProc.waitForFinished(5000))
            FProc.kill();
    }

    bool IsRunning() const { return Comm.IsOpen(); }

    void Command(const QString& line)
    {
        FProc.write(line.toUtf8() + '\n');
        FProc.waitForBytesWritten(2000);
    }

    void Send(const QByteArray& bytes)
    {
        Comm.WriteCommData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::uint16_t(bytes.size()));
    }
    void SendFrame(std::uint8_t code, scales::TParamWidth width = scales::TParamWidth::None, std::int32_t value = 0)
    {
        const auto frame = scales::BuildFrame(code, width, value);
        Send(QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.size())));
    }

    // What arrived after mark; records never hold "OK" or "ER".
    QByteArray Since(qsizetype mark) const { return Rx.mid(mark); }

    QByteArray LastRecord() const { return modulesimtest::LastRecordIn(Rx); }

    QString Port;
    TComm Comm;
    QByteArray Rx;

private:
    QProcess FProc;
};

// Puts something at a path; false if it could not.
using TPlace = bool (*)(const QString& path);

}  // namespace

Q_DECLARE_METATYPE(TPlace)

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void help();
    void refusedOptions_data();
    void refusedOptions();
    void refusedCommandsOnStandardInput();
    void answersAndStreamsOnThePort();
    void scriptFile();
    void flood();
    void reopenFindsNoStaleRecords();
    void linkReplacesOnlyALink_data();
    void linkReplacesOnlyALink();
    void restartedSimulatorTakesLinkOver();
};

void TestProgram::help()
{
    QProcess p;
    p.start(QStringLiteral(MODULE_SIM), {"--help"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("unstable"));

    p.start(QStringLiteral(MODULE_SIM), {"--version"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("module-sim " PROJECT_VERSION "\n"));

    // Bad input ends the program before it opens a port.
    for (const QStringList& args : {QStringList{"--no-such-option"}, QStringList{"--rate", "0"},
                                    QStringList{"--protocol", "17"}, QStringList{"--load", "heavy"},
                                    QStringList{"stray"}, QStringList{"--script", "/nonexistent/bench.txt"}}) {
        p.start(QStringLiteral(MODULE_SIM), args);
        QVERIFY(p.waitForFinished(5000));
        QVERIFY2(p.exitCode() == 2, qPrintable(args.join(' ')));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }
}

void TestProgram::refusedOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");  // on standard error
    QTest::newRow("--rate 1e-10") << QStringList{"--rate", "1e-10"}
                                  << R"(--rate: N must be a number from 0.01 to 1000 (not "1e-10"))";
    QTest::newRow("--rate of the smallest double") << QStringList{"--rate", "2.2250738585072014e-308"}
        << R"(--rate: N must be a number from 0.01 to 1000 (not "2.2250738585072014e-308"))";
    QTest::newRow("--baud 1e19") << QStringList{"--baud", "1e19"}
                                 << R"(--baud: N must be a whole number from 0 to 12000000 (not "1e19"))";
    QTest::newRow("--baud of a fraction") << QStringList{"--baud", "9600.5"}
                                          << R"(--baud: N must be a whole number from 0 to 12000000 (not "9600.5"))";
    QTest::newRow("--load 1e19") << QStringList{"--load", "1e19"}
                                 << R"(--load: GRAMS must be a number from -1000000000 to 1000000000 (not "1e19"))";
    QTest::newRow("--protocol 3.5") << QStringList{"--protocol", "3.5"}
                                    << R"(--protocol: N must be a whole number from 0 to 16 (not "3.5"))";
    QTest::newRow("--noise -1") << QStringList{"--noise", "-1"}
                                << R"(--noise: GRAMS must be a number from 0 to 10000 (not "-1"))";
    QTest::newRow("--seed 2^32") << QStringList{"--seed", "4294967296"}
                                 << R"(--seed: N must be a whole number from 0 to 4294967295 (not "4294967296"))";
    QTest::newRow("--span-error 60") << QStringList{"--span-error", "60"}
                                     << R"(--span-error: PERCENT must be a number from -50 to 50 (not "60"))";
    QTest::newRow("--nonlinearity 11") << QStringList{"--nonlinearity", "11"}
                                       << R"(--nonlinearity: PERCENT must be a number from -10 to 10 (not "11"))";
    QTest::newRow("--creep-time 0") << QStringList{"--creep-time", "0"}
                                    << R"(--creep-time: SECONDS must be a number from 0.1 to 86400 (not "0"))";
    QTest::newRow("--drift-rate 1e7") << QStringList{"--drift-rate", "1e7"}
        << R"(--drift-rate: GRAMS must be a number from -1000000 to 1000000 (not "1e7"))";
    QTest::newRow("--corner-error of three") << QStringList{"--corner-error", "0.1,0,0"}
                                             << R"(--corner-error: four percents, one for each corner (not "0.1,0,0"))";
    QTest::newRow("--corner-error out of range") << QStringList{"--corner-error", "0,0,20,0"}
        << R"(--corner-error: PERCENT must be a number from -10 to 10 (not "20"))";
}

void TestProgram::refusedOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(MODULE_SIM), args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());  // no port opened
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), "module-sim: " + message + " (see --help)\n");
}

void TestProgram::refusedCommandsOnStandardInput()
{
    // Each refused with its range; the simulator goes on and ends at quit.
    QProcess p;
    p.start(QStringLiteral(MODULE_SIM), {"--rate", "20", "--nonlinearity", "0.06", "--noise", "1", "--seed", "3"});
    QVERIFY(p.waitForStarted(5000) && p.waitForReadyRead(5000));
    p.write("wait 1e13\nunstable 1e19\nrate 1e-10\nload 1e19\ncorner 9\nquit\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QString("module-sim: wait: MS must be a number from 0 to 86400000 (not \"1e13\")\n"
                     "module-sim: unstable: MS must be a number from 0 to 86400000 (not \"1e19\")\n"
                     "module-sim: rate: N must be a number from 0.01 to 1000 (not \"1e-10\")\n"
                     "module-sim: load: GRAMS must be a number from -1000000000 to 1000000000 (not \"1e19\")\n"
                     "module-sim: corner: N must be a whole number from 0 to 4 (not \"9\")\n"));
}

void TestProgram::answersAndStreamsOnThePort()
{
    // Standard input reaches the commands, the port the request reader, and
    // the loop's timer expires an incomplete frame.
    TSim sim;
    QVERIFY(sim.IsRunning());
    sim.Command("load 1200");
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+001200"), 10000);
    qsizetype mark = sim.Rx.size();
    sim.SendFrame(scales::cmdZero);
    QTRY_VERIFY(sim.Since(mark).contains("OK"));
    mark = sim.Rx.size();
    sim.Send(QByteArray("\x01\x22\x00", 3));
    QTRY_VERIFY(sim.Since(mark).contains("ER"));
}

void TestProgram::scriptFile()
{
    QTemporaryFile script;
    QVERIFY(script.open());
    script.write("# a bench session\nload 700\nwait 1500\nload 900\n");
    script.close();
    TSim sim({"--rate", "20", "--script", script.fileName()});
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+000700"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+000900"), 10000);
}

void TestProgram::flood()
{
    // Back to back at 115200 baud: about a thousand records a second,
    // against twenty when streaming normally.
    TSim sim({"--flood", "--baud", "115200", "--load", "42"});
    QTest::qWait(2000);
    QVERIFY2(RecordCount(sim.Rx) > 500, qPrintable(QString::number(RecordCount(sim.Rx))));
    QCOMPARE(LastRecordIn(sim.Rx), QByteArray("WS+000042"));
}

void TestProgram::reopenFindsNoStaleRecords()
{
    // While the console has the port closed nobody reads the line; what the
    // module sent then is lost, as on a real line, and the open clears the
    // driver's queue. Records the simulator kept back for a later reader
    // would reach the console as a burst of old readings.
    TSim sim({"--rate", "20", "--baud", "0"});
    QTRY_VERIFY(!sim.LastRecord().isEmpty());
    sim.Comm.StopComm();
    sim.Command("flood on");  // fills the line at once
    QTest::qWait(500);
    sim.Command("flood off");
    sim.Command("status D");
    QTest::qWait(300);

    const qsizetype mark = sim.Rx.size();
    sim.Comm.StartComm();
    QTRY_VERIFY(sim.Since(mark).contains("WD"));
    QTest::qWait(300);
    // At most the one record that was on its way when the line filled up.
    QVERIFY2(sim.Since(mark).count("WS") <= 1, qPrintable(QString::number(sim.Since(mark).count("WS"))));
}

void TestProgram::linkReplacesOnlyALink_data()
{
    QTest::addColumn<TPlace>("place");  // what stands at the path before
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing") << TPlace([](const QString&) { return true; }) << false;
    QTest::newRow("a stale link") << TPlace([](const QString& path) {
        return QFile::link(QFileInfo(path).dir().filePath("gone"), path);
    }) << false;
    QTest::newRow("a file") << TPlace([](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("keep me") == 7;
    }) << true;
}

void TestProgram::linkReplacesOnlyALink()
{
    // A mistyped --link must not cost the operator a file.
    QFETCH(TPlace, place);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scale-port");
    QVERIFY(place(path));

    {
        TSim sim({"--link", path});
        QVERIFY(sim.IsRunning());
        if (kept) {
            QVERIFY(!QFileInfo(path).isSymLink());
        } else {
            QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(sim.Port).canonicalFilePath());
        }
    }
    if (kept) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    } else {
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());  // removed at the end
    }
}

// The cable moves to a new simulator: the link is its now, and the old
// one, ending, leaves it alone. Pulled, the port and its link go.
void TestProgram::restartedSimulatorTakesLinkOver()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scale-port");
    auto first = std::make_unique<TSim>(QStringList{"--link", path});
    QVERIFY(first->IsRunning());
    TSim second({"--link", path});
    QVERIFY(second.IsRunning());
    first.reset();
    QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(second.Port).canonicalFilePath());

    second.Command("drop");
    QTRY_VERIFY(second.Comm.DeviceLost());
    QVERIFY(!QFileInfo(path).isSymLink());
}

SCALES_TEST_CLASS("program", TestProgram);
#include "tst_program.moc"
