// TComm, the serial port, against pseudo-terminals: bytes both ways, the
// receive chunks, and the opens that fail.
#include "OpenFailure.h"
#include "BackgroundWriter.h"
#include "EventLoop.h"
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "PtyModule.h"
#include "TComm.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "uCommThread.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const QString MsgOpenFailed = QString::fromUtf8("打开串口出错\r\n此串口不存在或被占用");
const QString MsgAlreadyOpen = QString::fromUtf8("此串口已经打开");
const QString NoDevice = QString::fromUtf8("设备不存在");

// The open error with the cause's line below its two.
QString OpenFailed(const QString& cause)
{
    return MsgOpenFailed + "\r\n" + cause;
}

QString InUseBy(qint64 pid)
{
    // The holder named by its process name too.
    return QString::fromUtf8("已被另一个程序占用（%1，进程号 %2）").arg(ProcessName(pid)).arg(pid);
}

QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Collects what a TComm delivers.
struct TChunkLog {
    std::vector<QByteArray> Chunks;
    bool bOffGuiThread = false;

    void Attach(TComm& comm)
    {
        comm.OnReceiveData = [this](TComm*, const std::uint8_t* buffer, std::uint16_t length) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                bOffGuiThread = true;
            Chunks.emplace_back(reinterpret_cast<const char*>(buffer), length);
        };
    }
    QByteArray All() const
    {
        QByteArray all;
        for (const QByteArray& c : Chunks)
            all += c;
        return all;
    }
};

// A component open on a fresh pseudo-terminal, logging what it delivers.
struct TOpenPort {
    TPtyModule pty;
    TComm comm;
    TChunkLog log;
    TOpenPort()
    {
        comm.ReadIntervalTimeout = 5;
        comm.CommName = pty.SlavePath();
        log.Attach(comm);
        comm.StartComm();
    }
};

}  // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void rawBytesBothWays();
    void queuesClearedAtOpen();
    void chunkEndsAtSilence();
    void chunkGathersCloseBytes();
    void chunkCutAt4096();
    void chunksThroughNestedEventLoop();
    void openFails_data();
    void openFails();
    void openTwice();
    void portHeldElsewhere();
};

void TestSerialPort::rawBytesBothWays()
{
    TPtyModule pty;
    QVERIFY(pty.IsValid());
    TComm comm;
    comm.Inx_XonXoffFlow = comm.Outx_XonXoffFlow = false;
    comm.ReadIntervalTimeout = 5;
    comm.CommName = pty.SlavePath();
    TChunkLog log;
    log.Attach(comm);
    comm.StartComm();
    QVERIFY(comm.IsOpen());

    // NUL, CR, LF, XON and XOFF pass unchanged in both directions.
    const QByteArray all = AllByteValues();
    QVERIFY(comm.WriteCommData(reinterpret_cast<const std::uint8_t*>(all.constData()), std::uint16_t(all.size())));
    QCOMPARE(pty.Receive(all.size()), all);

    QVERIFY(pty.Send(all));
    QTRY_COMPARE(log.All().size(), all.size());
    QCOMPARE(log.All(), all);
    QVERIFY(!log.bOffGuiThread);

    QVERIFY(!comm.WriteCommData(reinterpret_cast<const std::uint8_t*>(all.constData()), 0));
    comm.StopComm();
    QVERIFY(!comm.IsOpen());
    QVERIFY(!comm.WriteCommData(reinterpret_cast<const std::uint8_t*>(all.constData()), 1));
}

void TestSerialPort::queuesClearedAtOpen()
{
    TPtyModule pty;
    TComm comm;
    comm.ReadIntervalTimeout = 5;
    comm.CommName = pty.SlavePath();
    TChunkLog log;
    log.Attach(comm);

    QVERIFY(pty.Send("STALE"));
    QTRY_COMPARE(pty.SlaveInputQueued(), 5);  // the line holds them before the open
    comm.StartComm();
    QVERIFY(pty.Send("FRESH"));
    QTRY_COMPARE(log.All(), QByteArray("FRESH"));
}

void TestSerialPort::chunkEndsAtSilence()
{
    TOpenPort port;
    auto& [pty, comm, log] = port;

    const QByteArray parts[] = {"OK", QByteArray("\0W\0", 3), WeightRecord('S', 1234)};
    for (const QByteArray& part : parts) {
        const size_t before = log.Chunks.size();
        QVERIFY(pty.Send(part));
        QTRY_COMPARE(log.Chunks.size(), before + 1);
        QCOMPARE(log.Chunks.back(), part);
        QTest::qWait(50);  // well past the gap: nothing else follows
        QCOMPARE(log.Chunks.size(), before + 1);
    }
}

void TestSerialPort::chunkGathersCloseBytes()
{
    // Pieces 1 ms apart stay within the 5 ms gap and gather into fewer
    // chunks than pieces, however the machine schedules the writer.
    TOpenPort port;
    auto& [pty, comm, log] = port;

    constexpr int Pieces = 40;
    QByteArray expected;
    for (int i = 0; i < Pieces; ++i)
        expected += WeightRecord('U', i);
    QList<QByteArray> pieces;
    for (int i = 0; i < Pieces; ++i)
        pieces << WeightRecord('U', i);
    TBackgroundWriter writer(pty.MasterFd(), pieces, std::chrono::milliseconds(1));
    IdleUntil([&] { return log.All().size() >= expected.size(); }, 10000);
    writer.Join();
    QCOMPARE(log.All(), expected);
    QVERIFY2(log.Chunks.size() < size_t(Pieces), qPrintable(QString::number(log.Chunks.size())));
}

void TestSerialPort::chunkCutAt4096()
{
    TOpenPort port;
    auto& [pty, comm, log] = port;

    QByteArray stream;
    for (int i = 0; stream.size() < 64 * 1024; ++i)
        stream += WeightRecord(i % 3 ? 'S' : 'U', i);
    // A writer of its own keeps the line busy without a pause while the GUI
    // thread reads.
    TBackgroundWriter writer(pty.MasterFd(), {stream});
    QTRY_COMPARE_WITH_TIMEOUT(log.All().size(), stream.size(), 20000);
    writer.Join();
    QCOMPARE(log.All(), stream);
    QVERIFY(!log.bOffGuiThread);
    int full = 0;
    for (const QByteArray& chunk : log.Chunks) {
        QVERIFY(chunk.size() >= 1 && chunk.size() <= TComm::ReceiveChunkMax);
        full += chunk.size() == TComm::ReceiveChunkMax;
    }
    QVERIFY2(full >= 1, "no chunk was cut at 4096 bytes");
}

void TestSerialPort::chunksThroughNestedEventLoop()
{
    // The handler runs an event loop of its own (a message box, say) on a full
    // chunk while the line keeps sending. QSerialPort does not signal
    // readyRead again while a slot called from its readyRead runs; what it
    // reads meanwhile must still come through, and no chunk may outgrow 4096.
    TPtyModule pty;
    TComm comm;
    comm.ReadIntervalTimeout = 5;
    comm.CommName = pty.SlavePath();
    std::vector<QByteArray> chunks;
    bool nested = false;
    comm.OnReceiveData = [&](TComm*, const std::uint8_t* buffer, std::uint16_t length) {
        chunks.emplace_back(reinterpret_cast<const char*>(buffer), length);
        if (!nested && length == TComm::ReceiveChunkMax) {
            nested = true;
            Idle(300);
        }
    };
    comm.StartComm();

    QByteArray stream;
    for (int i = 0; stream.size() < 64 * 1024; ++i)
        stream += WeightRecord('S', i);
    TBackgroundWriter writer(pty.MasterFd(), {stream});
    const auto received = [&] {
        qsizetype n = 0;
        for (const QByteArray& c : chunks)
            n += c.size();
        return n;
    };
    IdleUntil([&] { return received() >= stream.size(); }, 20000);
    writer.Join();
    Idle(100);  // nothing more arrives: what is held must not wait for it

    QVERIFY(nested);
    QByteArray all;
    for (const QByteArray& c : chunks) {
        QVERIFY2(c.size() >= 1 && c.size() <= TComm::ReceiveChunkMax, qPrintable(QString::number(c.size())));
        all += c;
    }
    QCOMPARE(all.size(), stream.size());
    QCOMPARE(all, stream);
}

void TestSerialPort::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing path") << "/dev/quorvane-no-such-port" << NoDevice;
    QTest::newRow("missing bare name") << "ttyQUORVANE7" << NoDevice;
    QTest::newRow("COM name outside the map") << "COM250" << NoDevice;
    QTest::newRow("empty") << "" << NoDevice;
    // Opens, but is no terminal: the system's own words.
    QTest::newRow("not a terminal") << "/dev/null" << QString::fromLocal8Bit(std::strerror(ENOTTY));
}

void TestSerialPort::openFails()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    TCommThread link(nullptr, nullptr);
    QCOMPARE(ThrownMessage<ECommsError>([&] { link.StartComm(name, 9600); }), OpenFailed(cause));
    QVERIFY(!link.ComActive());
    QVERIFY(!link.Com().IsOpen());
}

void TestSerialPort::openTwice()
{
    TPtyModule pty;
    TComm comm;
    comm.CommName = pty.SlavePath();
    TChunkLog log;
    log.Attach(comm);
    comm.StartComm();
    QCOMPARE(ThrownMessage<ECommsError>([&] { comm.StartComm(); }), MsgAlreadyOpen);
    // The port it holds carries on.
    QVERIFY(comm.IsOpen());
    QVERIFY(pty.Send("OK"));
    QTRY_COMPARE(log.All(), QByteArray("OK"));

    // Another component cannot have it meanwhile.
    TComm other;
    other.CommName = pty.SlavePath();
    QCOMPARE(ThrownMessage<ECommsError>([&] { other.StartComm(); }),
             OpenFailed(InUseBy(QCoreApplication::applicationPid())));
    QVERIFY(!other.IsOpen());
    comm.StopComm();
    other.StartComm();
    QVERIFY(other.IsOpen());
}

void TestSerialPort::portHeldElsewhere()
{
    TPtyModule pty;
    QProcess holder;
    holder.start(TestExecutable(), {"--hold-port", pty.SlavePath()});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    TComm comm;
    comm.CommName = pty.SlavePath();
    // The holder's lock file names it.
    QCOMPARE(ThrownMessage<ECommsError>([&] { comm.StartComm(); }), OpenFailed(InUseBy(holder.processId())));

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    comm.StartComm();
    QVERIFY(comm.IsOpen());
}

// Child mode for portHeldElsewhere: holds the port open until standard input
// closes.
static int HoldPort(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    TComm comm;
    comm.CommName = QString::fromLocal8Bit(argv[2]);
    try {
        comm.StartComm();
    } catch (const ECommsError&) {
        std::cout << "failed" << std::endl;
        return 1;
    }
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    comm.StopComm();
    return 0;
}

SCALES_TEST_CHILD_MODE("--hold-port", HoldPort);
SCALES_TEST_CLASS("serialport", TestSerialPort);

#include "tst_serialport.moc"
