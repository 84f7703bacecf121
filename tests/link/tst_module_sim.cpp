// module-sim as the console meets it: through TComm on the port path it
// prints, with load changes on its standard input.
#include "CommandFrame.h"
#include "TComm.h"
#include "TestRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One running simulator and the console end of its port.
class TSim {
public:
    // Starts the simulator and takes the first line it prints on standard output as its port path,
    // then opens that port with the console's settings. If the process does not start or prints
    // nothing within five seconds, the constructor returns early, leaving Port empty and the port
    // never opened, so IsRunning() is false.
    explicit TSim(const QStringList& args = {"--rate", "20"})
    {
        // Only standard error is forwarded, so standard output carries nothing but the simulator's
        // own lines and readLine() gets the port path.
        FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProc.start(QStringLiteral(MODULE_SIM), args);
        if (!FProc.waitForStarted(5000) || !FProc.waitForReadyRead(5000))
            return;
        // trimmed() drops the line end, so the path can be used directly as the device name.
        Port = QString::fromLocal8Bit(FProc.readLine().trimmed());
        Comm.CommName = Port;
        Comm.Inx_XonXoffFlow = Comm.Outx_XonXoffFlow = false;
        Comm.ReadIntervalTimeout = 5;
        // Every chunk is appended and Rx only grows, so a test can take Rx.size() as a mark and
        // later read just what arrived after it with Since().
        Comm.OnReceiveData = [this](TComm*, const std::uint8_t* b, std::uint16_t n) {
            Rx.append(reinterpret_cast<const char*>(b), n);
        };
        Comm.StartComm();
    }
    // The port is closed before the simulator is asked to quit. Closing the write channel gives it
    // end of input as well; after five seconds it is killed.
    ~TSim()
    {
        Comm.StopComm();
        FProc.write("quit\n");
        FProc.closeWriteChannel();
        if (!FProc.waitForFinished(5000))
            FProc.kill();
    }

    // Reports only whether the port opened, not whether the process is still alive.
    bool IsRunning() const { return Comm.IsOpen(); }

    // Waits only until the line has been written to the simulator's standard input, not until the
    // simulator has acted on it. Tests therefore poll for the effect or wait afterwards.
    void Command(const QString& line)
    {
        FProc.write(line.toUtf8() + '\n');
        FProc.waitForBytesWritten(2000);
    }

    // The length is cut to 16 bits, which is ample for frames of a few bytes.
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

    // The last complete weight record, "WS+001500" without CR LF.
    QByteArray LastRecord() const { return LastRecordIn(Rx); }
    // Scans backwards from the last position where a whole 11-byte record fits ('W', eight bytes,
    // CR, LF), so a record still arriving at the end is passed over. Example: "WS+001500\r\n" has
    // size 11, so the scan starts at i = 0; byte 0 is 'W', byte 9 is CR and byte 10 is LF, and it
    // returns "WS+001500". Input shorter than 11 bytes gives an empty result.
    static QByteArray LastRecordIn(const QByteArray& bytes)
    {
        for (qsizetype i = bytes.size() - 11; i >= 0; --i) {
            if (bytes[i] == 'W' && bytes[i + 9] == '\r' && bytes[i + 10] == '\n')
                return bytes.mid(i, 9);
        }
        return {};
    }
    // Counts CR LF pairs, one per record; bare "OK" and "ER" replies add nothing to the count.
    static int RecordCount(const QByteArray& bytes) { return int(bytes.count("\r\n")); }

    QString Port;
    TComm Comm;
    QByteArray Rx;

private:
    QProcess FProc;
};

// Always uses a 32-bit parameter, unlike SendFrame, whose width defaults to none.
QByteArray Frame(std::uint8_t code, std::int32_t value = 0)
{
    const auto f = scales::BuildFrame(code, scales::TParamWidth::Bits32, value);
    return QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size()));
}

// Puts something at a path, or nothing; false when it could not.
using TPathSetUp = std::function<bool(const QString& path)>;

}  // namespace

// Needed so the std::function type can serve as a QTest data column.
Q_DECLARE_METATYPE(TPathSetUp)

class TestModuleSim : public QObject {
    Q_OBJECT

private slots:
    void help();
    void answersFrames_data();
    void answersFrames();
    void weightModel_data();
    void weightModel();
    void filterSmoothsALoadStep();
    void protocol16SendsOnRequest();
    void silentAndForcedReplies();
    void scriptFile();
    void flood();
    void reopenFindsNoStaleRecords();
    void linkReplacesOnlyALink_data();
    void linkReplacesOnlyALink();
};

void TestModuleSim::help()
{
    QProcess p;
    p.start(QStringLiteral(MODULE_SIM), {"--help"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("unstable"));

    // The same QProcess is started again once the first run has finished; an unknown option is
    // expected to end with exit code 2.
    p.start(QStringLiteral(MODULE_SIM), {"--no-such-option"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
}

void TestModuleSim::answersFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reply");
    QByteArray badCheck = Frame(scales::cmdZero);
    // Flips the lowest bit of byte 6, the frame's check byte, so the frame stays complete but no
    // longer matches its check.
    badCheck[6] = char(badCheck[6] ^ 0x01);
    QTest::newRow("zero") << Frame(scales::cmdZero) << QByteArray("OK");
    QTest::newRow("filter level 6") << Frame(scales::cmdSetFilter, 6) << QByteArray("OK");
    QTest::newRow("preset 1") << Frame(scales::cmdSetPreset, 1) << QByteArray("OK");
    QTest::newRow("reset") << Frame(scales::cmdReset) << QByteArray("OK");
    QTest::newRow("wrong check byte") << badCheck << QByteArray("ER");
    QTest::newRow("unknown code") << Frame(0x30) << QByteArray("ER");
    QTest::newRow("wrong lead") << QByteArray("\x02\x22\x00\x00\x00\x00\x20", 7) << QByteArray("ER");
    QTest::newRow("filter level 10") << Frame(scales::cmdSetFilter, 10) << QByteArray("ER");
    QTest::newRow("protocol 17") << Frame(scales::cmdSetProtocol, 17) << QByteArray("ER");
    QTest::newRow("division 0") << Frame(scales::cmdSetDivision, 0) << QByteArray("ER");
    // Only three bytes of a frame; the simulator is expected to answer ER rather than wait for the
    // rest forever.
    QTest::newRow("incomplete frame") << QByteArray("\x01\x22\x00", 3) << QByteArray("ER");
}

void TestModuleSim::answersFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reply);
    TSim sim;
    QVERIFY(sim.IsRunning());
    // Waits for the first record so the line is known to be live before the mark is taken.
    QTRY_VERIFY(!sim.LastRecord().isEmpty());  // it streams from the start
    const qsizetype mark = sim.Rx.size();
    sim.Send(bytes);
    QTRY_VERIFY(sim.Since(mark).contains(reply));
    QTest::qWait(300);
    // Records never contain "OK" or "ER", so after 300 ms exactly one occurrence shows there is a
    // single reply and no duplicate.
    QCOMPARE(sim.Since(mark).count(reply), 1);
    QVERIFY(!sim.Since(mark).contains(reply == "OK" ? "ER" : "OK"));
}

void TestModuleSim::weightModel_data()
{
    // Steps: stdin commands, or "frame CODE VALUE" (code in hex).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("load settles") << QStringList{"load 1500"} << QByteArray("WS+001500");
    QTest::newRow("negative") << QStringList{"load -20"} << QByteArray("WS-000020");
    // Frame codes in these steps are hex and values decimal. With 5 as the parameter, 1502 is
    // shown as 1500 and 1503 as 1505.
    QTest::newRow("division value rounds") << QStringList{"load 1502", "frame 24 5"} << QByteArray("WS+001500");
    QTest::newRow("division value rounds up") << QStringList{"load 1503", "frame 24 5"} << QByteArray("WS+001505");
    // 800 is taken off when it is settled, so a later load of 1000 reads 200.
    QTest::newRow("tare") << QStringList{"load 800", "wait", "frame 23 0", "load 1000"} << QByteArray("WS+000200");
    QTest::newRow("zero") << QStringList{"drift 30", "wait", "frame 22 0"} << QByteArray("WS+000000");
    // A 1000 limit with a 1500 load gives status O while the weight is still reported.
    QTest::newRow("over capacity") << QStringList{"frame 25 1000", "load 1500"} << QByteArray("WO+001500");
    QTest::newRow("within capacity") << QStringList{"frame 25 1000", "load 1000"} << QByteArray("WS+001000");
    QTest::newRow("preset 6/15 kg, upper interval")
        << QStringList{"frame 29 0", "load 7003"} << QByteArray("WS+007005");
    QTest::newRow("preset 6/15 kg, lower interval")
        << QStringList{"frame 29 0", "load 1000.6"} << QByteArray("WS+001000");
    QTest::newRow("zero calibration")
        << QStringList{"drift 50", "wait", "frame 26 0", "wait", "load 1000"} << QByteArray("WS+001000");
    // Without calibration, drift 50 on a 1000 load reads 1050, and sensitivity 1.1 on 1000 reads
    // 1100.
    QTest::newRow("drift without calibration") << QStringList{"drift 50", "load 1000"} << QByteArray("WS+001050");
    QTest::newRow("span calibration")
        << QStringList{"sensitivity 1.1", "load 1000", "wait", "frame 27 1000", "wait", "load 500"}
        << QByteArray("WS+000500");
    QTest::newRow("sensitivity without calibration")
        << QStringList{"sensitivity 1.1", "load 1000"} << QByteArray("WS+001100");
    QTest::newRow("debug state") << QStringList{"frame 32 0"} << QByteArray("WD+000000");
    QTest::newRow("forced status") << QStringList{"status I"} << QByteArray("WI+000000");
    // An empty record means only the "WU" status is checked, since the weight keeps changing while
    // it shakes.
    QTest::newRow("shaking") << QStringList{"load 300", "unstable 60000"} << QByteArray();  // "WU..."
}

void TestModuleSim::weightModel()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, record);
    TSim sim;
    QVERIFY(sim.IsRunning());
    for (const QString& step : steps) {
        if (step == "wait") {
            // Until the reading has settled on the last change: stable and
            // the same for half a second.
            QDeadlineTimer deadline(15000);
            // Samples the last record, waits 500 ms and stops once it is stable ("WS") and
            // unchanged. QVERIFY2 returns from the test when the 15 s deadline has passed without
            // that.
            for (;;) {
                const QByteArray before = sim.LastRecord();
                QTest::qWait(500);
                if (before.startsWith("WS") && sim.LastRecord() == before)
                    break;
                QVERIFY2(!deadline.hasExpired(), "the reading did not settle");
            }
        } else if (step.startsWith("frame ")) {
            const QStringList parts = step.split(' ');
            const qsizetype mark = sim.Rx.size();
            // The code is parsed as hex and the value as decimal. Waiting for "OK" after the mark
            // makes each step begin only after the previous frame was acknowledged.
            sim.Send(Frame(std::uint8_t(parts[1].toInt(nullptr, 16)), parts[2].toInt()));
            QTRY_VERIFY(sim.Since(mark).contains("OK"));
        } else {
            sim.Command(step);
        }
    }
    if (record.isEmpty()) {
        QTRY_VERIFY(sim.LastRecord().startsWith("WU"));
        return;
    }
    // A ten-second timeout, since the model only settles on the final record over time.
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), record, 10000);
}

void TestModuleSim::filterSmoothsALoadStep()
{
    TSim sim;
    const qsizetype mark = sim.Rx.size();
    // Filter level 9 slows the step so that unstable intermediate readings show up in the stream.
    sim.Send(Frame(scales::cmdSetFilter, 9));
    QTRY_VERIFY(sim.Since(mark).contains("OK"));
    sim.Command("load 2000");
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+002000"), 15000);

    // On the way the reading passed through values between the two loads.
    bool between = false;
    const QByteArray seen = sim.Since(mark);
    // The bound keeps i + 10, the LF, inside the buffer. The six digits sit at i+3..i+8 after the
    // sign, so the sign is not part of the parsed value.
    for (qsizetype i = 0; i + 11 <= seen.size(); ++i) {
        if (seen[i] == 'W' && seen[i + 1] == 'U' && seen[i + 10] == '\n') {
            const int w = seen.mid(i + 3, 6).toInt();
            between = between || (w > 100 && w < 1900);
        }
    }
    QVERIFY(between);
}

void TestModuleSim::protocol16SendsOnRequest()
{
    TSim sim;
    sim.Command("load 1200");
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+001200"), 10000);
    qsizetype mark = sim.Rx.size();
    sim.Send(Frame(scales::cmdSetProtocol, 16));
    QTRY_VERIFY(sim.Since(mark).contains("OK"));
    // Lets records already on their way drain before the quiet period is measured.
    QTest::qWait(200);

    mark = sim.Rx.size();
    QTest::qWait(500);
    QCOMPARE(sim.Since(mark), QByteArray());  // quiet until asked

    sim.SendFrame(scales::cmdReadWeight);
    QTRY_COMPARE(sim.Since(mark), QByteArray("OKWS+001200\r\n"));
    mark = sim.Rx.size();
    // The two bytes 0x05 0x11 return a record with no "OK" in front, unlike the framed read
    // request just above.
    sim.Send(QByteArray("\x05\x11", 2));  // the legacy request: a record, no acknowledgement
    QTRY_COMPARE(sim.Since(mark), QByteArray("WS+001200\r\n"));

    mark = sim.Rx.size();
    sim.Send(Frame(scales::cmdSetProtocol, 0));
    // Setting protocol 0 resumes streaming without requests, shown by three or more records
    // arriving.
    QTRY_VERIFY(TSim::RecordCount(sim.Since(mark)) >= 3);
}

void TestModuleSim::silentAndForcedReplies()
{
    TSim sim;
    QTRY_VERIFY(!sim.LastRecord().isEmpty());
    // After "silent" the simulator sends nothing at all, not even a reply to a valid frame.
    sim.Command("silent");
    QTest::qWait(300);
    qsizetype mark = sim.Rx.size();
    sim.SendFrame(scales::cmdZero);
    QTest::qWait(600);
    QCOMPARE(sim.Since(mark), QByteArray());

    sim.Command("talk");
    // Forces ER as the reply even to a valid frame.
    sim.Command("reply er");
    mark = sim.Rx.size();
    sim.SendFrame(scales::cmdZero);
    QTRY_VERIFY(sim.Since(mark).contains("ER"));
    QVERIFY(!sim.Since(mark).contains("OK"));

    sim.Command("reply none");
    sim.Command("stream off");
    QTest::qWait(300);
    mark = sim.Rx.size();
    sim.SendFrame(scales::cmdTare);
    QTest::qWait(600);
    QCOMPARE(sim.Since(mark), QByteArray());

    // The mark is not reset, so the exact comparison also proves the tare frame got no late reply
    // and no record arrived while streaming was off.
    sim.Command("reply auto");
    sim.Command("send OK\\r\\n");
    QTRY_COMPARE(sim.Since(mark), QByteArray("OK\r\n"));
}

void TestModuleSim::scriptFile()
{
    QTemporaryFile script;
    QVERIFY(script.open());
    // A script with a comment line: load 700, wait, then load 900. The test sees both settled
    // readings in turn.
    script.write("# a bench session\nload 700\nwait 1500\nload 900\n");
    script.close();
    TSim sim({"--rate", "20", "--script", script.fileName()});
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+000700"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(sim.LastRecord(), QByteArray("WS+000900"), 10000);
}

void TestModuleSim::flood()
{
    // Back to back at 115200 baud: about a thousand records a second,
    // against twenty when streaming normally.
    TSim sim({"--flood", "--baud", "115200", "--load", "42"});
    QTest::qWait(2000);
    // Well over 500 records in two seconds, far beyond twenty a second, while the constant 42 load
    // still reads stable.
    QVERIFY2(TSim::RecordCount(sim.Rx) > 500, qPrintable(QString::number(TSim::RecordCount(sim.Rx))));
    QCOMPARE(TSim::LastRecordIn(sim.Rx), QByteArray("WS+000042"));
}

void TestModuleSim::reopenFindsNoStaleRecords()
{
    // While the console has the port closed nobody reads the line; what the
    // module sent then is lost, as on a real line, and the open clears the
    // driver's queue. Records the simulator kept back for a later reader
    // would reach the console as a burst of old readings.
    TSim sim({"--rate", "20", "--baud", "0"});
    QTRY_VERIFY(!sim.LastRecord().isEmpty());
    // Only the console's port is closed; the simulator keeps running and writing.
    sim.Comm.StopComm();
    sim.Command("flood on");  // fills the line at once
    QTest::qWait(500);
    sim.Command("flood off");
    // A forced status D makes the first fresh record recognisable after the reopen.
    sim.Command("status D");
    QTest::qWait(300);

    const qsizetype mark = sim.Rx.size();
    sim.Comm.StartComm();
    // "WD" arriving shows that current output reaches the console. The extra 300 ms allow any old
    // records to arrive before they are counted.
    QTRY_VERIFY(sim.Since(mark).contains("WD"));
    QTest::qWait(300);
    // At most the one record that was on its way when the line filled up.
    QVERIFY2(sim.Since(mark).count("WS") <= 1, qPrintable(QString::number(sim.Since(mark).count("WS"))));
}

void TestModuleSim::linkReplacesOnlyALink_data()
{
    // What stands at the path before; whether it is the operator's file,
    // which must survive.
    QTest::addColumn<TPathSetUp>("setUp");
    QTest::addColumn<bool>("operatorsFile");
    // Three set-ups: nothing at the path, a link to a missing "gone" in the same directory, and a
    // regular file holding the 7 bytes "keep me".
    QTest::newRow("nothing") << TPathSetUp([](const QString&) { return true; }) << false;
    QTest::newRow("a stale link") << TPathSetUp([](const QString& path) {
        return QFile::link(QFileInfo(path).dir().filePath("gone"), path);
    }) << false;
    QTest::newRow("a file") << TPathSetUp([](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("keep me") == 7;
    }) << true;
}

void TestModuleSim::linkReplacesOnlyALink()
{
    // A mistyped --link must not cost the operator a file.
    QFETCH(TPathSetUp, setUp);
    QFETCH(bool, operatorsFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("scale-port");
    QVERIFY(setUp(path));

    {
        TSim sim({"--link", path});
        QVERIFY(sim.IsRunning());
        if (operatorsFile) {
            QVERIFY(!QFileInfo(path).isSymLink());
        } else {
            // The link is expected to point at the port's canonical path, so it is compared after
            // resolving the port path.
            QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(sim.Port).canonicalFilePath());
        }
    }
    if (operatorsFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    } else {
        // After the simulator has quit, the link it made is gone and nothing is left at the path.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());  // removed at the end
    }
}

SCALES_TEST_CLASS("module_sim", TestModuleSim);
#include "tst_module_sim.moc"
