// The serial link against pseudo-terminals: TComm, the link object, the
// weight monitor, and the port list rules.
#include "BackgroundWriter.h"
#include "CommandFrame.h"
#include "EventLoop.h"
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "SoundFakes.h"
#include "PortMap.h"
#include "PtyModule.h"
#include "TComm.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "uCommThread.h"

#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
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
    return QString::fromUtf8("已被另一个程序占用（进程号 %1）").arg(pid);
}

QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

QByteArray Bytes(const scales::CommandFrame& frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.size()));
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// The window as the link object sees it.
class TFakeView : public ICommView {
public:
    bool bDebug = true;
    bool bHex = true;
    std::vector<std::pair<QByteArray, bool>> Logged;
    std::vector<QString> Shown;  // every caption set, in order
    QString Caption = QStringLiteral("??????");
    bool bOffGuiThread = false;

    bool DebugChecked() const override { return bDebug; }
    bool RecHexChecked() const override { return bHex; }
    void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool hex) override
    {
        Logged.emplace_back(QByteArray(reinterpret_cast<const char*>(buffer), len), hex);
    }
    void ShowWeight(char16_t status, std::int32_t weight) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            bOffGuiThread = true;
        // As the window shows it: status letter then weight, nothing for status 0.
        Caption = status == 0 ? QString() : QChar(status) + QString::number(weight);
        Shown.push_back(Caption);
    }
    int TimesShown(const QString& caption) const { return int(std::count(Shown.begin(), Shown.end(), caption)); }
};

void Feed(TCommThread& link, const QByteArray& bytes)
{
    link.CommReceiveData(&link.Com(), reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::uint16_t(bytes.size()));
}

// A few monitor cycles, so that a change has been seen and acted on.
constexpr int SettleMs = 350;

}  // namespace

class TestLink : public QObject {
    Q_OBJECT

private slots:
    // TComm on a pseudo-terminal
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
    void deviceLossLeavesProcessIdle_data();
    void deviceLossLeavesProcessIdle();
    void devicePath_data();
    void devicePath();

    // The link object
    void zeroFrameRoundTrip();
    void framesReachLineInOrder();
    void writeWhileClosed();
    void openFailureKeepsComActive();
    void receiveRouting_data();
    void receiveRouting();
    void readingListeners();

    // The weight monitor
    void firstCycleClearsLabel();
    void sameRecordsShownOnce();
    void unstableThenStableWithinCycle();
    void stableWeightsBeepOnlyAtFirst();
    void terminateWithdrawsPendingStep();
    void nothingReachesViewAfterTerminate();

    // The port list
    void comNameForDevice_data();
    void comNameForDevice();
    void deviceForComName_data();
    void deviceForComName();
    void comPrefix_data();
    void comPrefix();
    void portEntries();
    void systemPorts();
};

// ---------------------------------------------------------------- TComm

void TestLink::rawBytesBothWays()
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

void TestLink::queuesClearedAtOpen()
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

void TestLink::chunkEndsAtSilence()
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

void TestLink::chunkGathersCloseBytes()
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

void TestLink::chunkCutAt4096()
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

void TestLink::chunksThroughNestedEventLoop()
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

void TestLink::openFails_data()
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

void TestLink::openFails()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    TCommThread link(nullptr, nullptr);
    QCOMPARE(ThrownMessage<ECommsError>([&] { link.StartComm(name, 9600); }), OpenFailed(cause));
    QVERIFY(!link.ComActive());
    QVERIFY(!link.Com().IsOpen());
}

void TestLink::openTwice()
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

void TestLink::portHeldElsewhere()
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

void TestLink::deviceLossLeavesProcessIdle_data()
{
    QTest::addColumn<bool>("sending");
    QTest::newRow("while receiving") << false;
    QTest::newRow("with a frame on its way out") << true;
}

void TestLink::deviceLossLeavesProcessIdle()
{
    QFETCH(bool, sending);
    TCommThread link(nullptr, std::make_unique<TSilentSound>());
    auto pty = std::make_unique<TPtyModule>();
    link.StartComm(pty->SlavePath(), 115200);
    int deliveries = 0;
    link.Com().OnReceiveData = [&](TComm* c, const std::uint8_t* b, std::uint16_t n) {
        ++deliveries;
        link.CommReceiveData(c, b, n);
    };

    // Records every millisecond from the far end when it goes.
    QTimer feed;
    int sent = 0;
    QObject::connect(&feed, &QTimer::timeout, [&] { pty->Send(WeightRecord('S', ++sent)); });
    feed.start(1);
    QTRY_VERIFY(link.LatestReading().Weight > 20);
    const auto frame = scales::BuildFrame(scales::cmdReadWeight, scales::TParamWidth::None);
    if (sending)
        QVERIFY(link.WriteCommData(frame.data(), 7));
    feed.stop();
    pty->CloseMaster();

    QTRY_VERIFY(link.Com().DeviceLost());
    QTest::qWait(50);  // what was read before the loss is still delivered
    QVERIFY(link.ComActive());        // nominally open until the operator closes it
    QVERIFY(link.Com().IsOpen());
    QVERIFY(!link.WriteCommData(frame.data(), 7));

    const int deliveriesAtLoss = deliveries;
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Idle(1000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    QCOMPARE(deliveries, deliveriesAtLoss);
    QVERIFY2(cpu < 0.2 * elapsed, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(cpu).arg(elapsed)));

    // The operator closes and opens again, on another adapter.
    QCOMPARE(ThrownMessage<ECommsError>([&] { link.StartComm(pty->SlavePath(), 9600); }), MsgAlreadyOpen);
    link.StopComm();
    QVERIFY(!link.ComActive());
    pty = std::make_unique<TPtyModule>();
    link.StartComm(pty->SlavePath(), 9600);
    QVERIFY(!link.Com().DeviceLost());
    QVERIFY(link.WriteCommData(frame.data(), 7));
    QCOMPARE(pty->Receive(7), Bytes(frame));
    QVERIFY(pty->Send("OK" + WeightRecord('U', -20)));
    QTRY_COMPARE(link.Respond(), 1);
    QTRY_COMPARE(link.LatestReading().Weight, -20);
    QVERIFY(deliveries > deliveriesAtLoss);
}

void TestLink::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("typed path") << "/dev/pts/7" << "/dev/pts/7";
    QTest::newRow("bare name") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("COM name") << "COM33" << "/dev/ttyUSB0";
    QTest::newRow("COM name, lower case") << "com1" << "/dev/ttyS0";
    QTest::newRow("COM name outside the map") << "COM97" << "/dev/COM97";
}

void TestLink::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PortLocation(name), path);
}

// ---------------------------------------------------------- link object

void TestLink::zeroFrameRoundTrip()
{
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    QVERIFY(!link.ComActive());
    QCOMPARE(link.Com().ReadIntervalTimeout, 5);
    QVERIFY(!link.Com().Inx_XonXoffFlow && !link.Com().Outx_XonXoffFlow);
    QCOMPARE(link.Com().DtrControl, DtrDisable);
    QCOMPARE(link.Com().RtsControl, RtsDisable);

    TPtyModule pty;
    link.StartComm(pty.SlavePath(), 9600);
    QVERIFY(link.ComActive());
    QTRY_COMPARE(view.Caption, QString());  // the first cycle clears the label

    const auto frame = scales::BuildFrame(scales::cmdZero, scales::TParamWidth::None);
    link.SetRespond(scales::rspError);
    QVERIFY(link.WriteCommData(frame.data(), 7));
    QCOMPARE(link.Respond(), int(scales::rspNone));
    QCOMPARE(pty.Receive(7), QByteArray("\x01\x22\x00\x00\x00\x00\x23", 7));

    QVERIFY(pty.Send("OK" + WeightRecord('S', 1234)));
    QTRY_COMPARE(link.Respond(), int(scales::rspOK));
    QTRY_COMPARE(link.LatestReading().Weight, 1234);
    QCOMPARE(link.LatestReading().Status, u'S');
    QVERIFY(link.LatestReading().bStable);
    QTRY_COMPARE(view.Caption, QStringLiteral("S1234"));
    QTest::qWait(SettleMs);
    QCOMPARE(beeps.load(), 1);
    QVERIFY(!view.bOffGuiThread);

    // DEBUG and HEX start ticked: the reply went to the log as hex.
    QByteArray logged;
    for (const auto& [chunk, hex] : view.Logged) {
        QVERIFY(hex);
        logged += chunk;
    }
    QCOMPARE(logged, "OK" + WeightRecord('S', 1234));
}

void TestLink::framesReachLineInOrder()
{
    TCommThread link(nullptr, std::make_unique<TSilentSound>());
    TPtyModule pty;
    link.StartComm(pty.SlavePath(), 115200);
    const auto tare = scales::BuildFrame(scales::cmdTare, scales::TParamWidth::None);
    const auto division = scales::BuildFrame(scales::cmdSetDivision, scales::TParamWidth::Bits16, 10);
    QVERIFY(link.WriteCommData(tare.data(), 7));
    QVERIFY(link.WriteCommData(division.data(), 7));
    QCOMPARE(pty.Receive(14), Bytes(tare) + Bytes(division));
}

void TestLink::writeWhileClosed()
{
    TCommThread link(nullptr, std::make_unique<TSilentSound>());
    const auto frame = scales::BuildFrame(scales::cmdZero, scales::TParamWidth::None);
    link.SetRespond(scales::rspOK);
    QVERIFY(!link.WriteCommData(frame.data(), 7));
    QCOMPARE(link.Respond(), int(scales::rspNone));
    link.StopComm();  // closing what is not open changes nothing else
    QVERIFY(!link.ComActive());
}

void TestLink::openFailureKeepsComActive()
{
    TCommThread link(nullptr, std::make_unique<TSilentSound>());
    TPtyModule pty;
    link.StartComm(pty.SlavePath(), 9600);
    QVERIFY_THROWS_EXCEPTION(ECommsError, link.StartComm(pty.SlavePath(), 9600));
    QVERIFY(link.ComActive());
    link.StopComm();
    QVERIFY(!link.ComActive());
    QVERIFY_THROWS_EXCEPTION(ECommsError, link.StartComm("/dev/quorvane-no-such-port", 9600));
    QVERIFY(!link.ComActive());
}

void TestLink::receiveRouting_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("hex");
    QTest::newRow("DEBUG off") << false << true;
    QTest::newRow("DEBUG on, hex") << true << true;
    QTest::newRow("DEBUG on, text") << true << false;
}

void TestLink::receiveRouting()
{
    QFETCH(bool, debug);
    QFETCH(bool, hex);
    TFakeView view;
    view.bDebug = debug;
    view.bHex = hex;
    TCommThread link(&view, std::make_unique<TSilentSound>());

    // An "O" at the end of one chunk and "K" at the start of the next.
    const QByteArray first = WeightRecord('U', 77) + "O";
    Feed(link, first);
    Feed(link, "K");
    QCOMPARE(link.Respond(), int(scales::rspOK));
    QCOMPARE(link.LatestReading().Weight, 77);
    if (!debug) {
        QVERIFY(view.Logged.empty());
    } else {
        QCOMPARE(view.Logged.size(), size_t(2));
        QCOMPARE(view.Logged[0].first, first);
        QCOMPARE(view.Logged[1].first, QByteArray("K"));
        QCOMPARE(view.Logged[0].second, hex);
    }
}

// Each reading reaches every listener in order, with its chunk's receive
// time; a removed listener hears nothing more, even when it removes itself.
void TestLink::readingListeners()
{
    using scales::TReading;
    using Clock = std::chrono::system_clock;
    struct THeard {
        TReading Reading;
        Clock::time_point Received;
    };
    TCommThread link(nullptr, std::make_unique<TSilentSound>());
    std::vector<THeard> first, second;
    const std::uint64_t firstId =
        link.AddReadingListener([&](const TReading& r, Clock::time_point t) { first.push_back({r, t}); });
    std::uint64_t secondId = 0;
    secondId = link.AddReadingListener([&](const TReading& r, Clock::time_point t) {
        second.push_back({r, t});
        link.RemoveReadingListener(secondId);
    });
    QVERIFY(firstId != secondId);

    const Clock::time_point before = Clock::now();
    Feed(link, WeightRecord('U', 10) + "OK" + WeightRecord('S', -20));
    const Clock::time_point after = Clock::now();
    QCOMPARE(first.size(), size_t(2));
    QVERIFY(first[0].Reading == (TReading{u'U', 10, false}));
    QVERIFY(first[1].Reading == (TReading{u'S', -20, true}));
    QVERIFY(first[0].Received == first[1].Received);  // one time per chunk
    QVERIFY(before <= first[0].Received && first[0].Received <= after);
    QCOMPARE(second.size(), size_t(1));
    QVERIFY(link.LatestReading() == first[1].Reading);
    QCOMPARE(link.Respond(), int(scales::rspOK));

    link.RemoveReadingListener(firstId);
    link.RemoveReadingListener(firstId);  // a second time changes nothing
    Feed(link, WeightRecord('S', 5));
    QCOMPARE(first.size(), size_t(2));
    QCOMPARE(link.LatestReading().Weight, 5);  // still published for the monitor
}

// ------------------------------------------------------- weight monitor

void TestLink::firstCycleClearsLabel()
{
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    QTRY_COMPARE(view.Shown.size(), size_t(1));
    QCOMPARE(view.Caption, QString());
    QTest::qWait(SettleMs);
    QCOMPARE(view.Shown.size(), size_t(1));  // nothing changed since
    QCOMPARE(beeps.load(), 0);

    Feed(link, WeightRecord('S', 0));
    QTRY_COMPARE(view.Caption, QStringLiteral("S0"));
    QTest::qWait(SettleMs);
    QCOMPARE(beeps.load(), 1);
    QVERIFY(!view.bOffGuiThread);
}

void TestLink::sameRecordsShownOnce()
{
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    // Twenty-five records a second for well over a second.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1200) {
        Feed(link, WeightRecord('S', 1500));
        QTest::qWait(40);
    }
    QTest::qWait(SettleMs);
    QCOMPARE(view.TimesShown("S1500"), 1);
    QCOMPARE(view.Shown.back(), QStringLiteral("S1500"));
    QCOMPARE(beeps.load(), 1);
}

void TestLink::unstableThenStableWithinCycle()
{
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    QTRY_COMPARE(view.Shown.size(), size_t(1));

    Feed(link, WeightRecord('U', 1480) + WeightRecord('S', 1500));
    QTRY_COMPARE(view.Caption, QStringLiteral("S1500"));
    QTest::qWait(SettleMs);
    QCOMPARE(view.TimesShown("U1480"), 0);
    QCOMPARE(beeps.load(), 1);
}

void TestLink::stableWeightsBeepOnlyAtFirst()
{
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    for (int weight : {100, 250, -40}) {
        Feed(link, WeightRecord('S', weight));
        QTRY_COMPARE(view.Caption, QStringLiteral("S%1").arg(weight));
    }
    QTest::qWait(SettleMs);
    QCOMPARE(beeps.load(), 1);

    // It sounds again only after another status was seen in between.
    Feed(link, WeightRecord('U', -40));
    QTRY_COMPARE(view.Caption, QStringLiteral("U-40"));
    QTest::qWait(SettleMs);
    Feed(link, WeightRecord('S', -40));
    QTRY_COMPARE(view.Caption, QStringLiteral("S-40"));
    QTest::qWait(SettleMs);
    QCOMPARE(beeps.load(), 2);
}

void TestLink::terminateWithdrawsPendingStep()
{
    // The first cycle hands a step over at once; the GUI thread does not run
    // it before terminating, as a window being destroyed would not.
    TFakeView view;
    std::atomic<int> beeps{0};
    TCommThread link(&view, std::make_unique<TCountingSound>(beeps));
    Feed(link, WeightRecord('S', 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    link.Terminate();  // must not wait for the step it withdraws
    QTest::qWait(SettleMs);
    QVERIFY(view.Shown.empty());
    link.Terminate();
}

void TestLink::nothingReachesViewAfterTerminate()
{
    // The window terminates the link object as its destruction begins; the
    // port stays open and the line keeps talking, but its log and label are
    // going away.
    TFakeView view;
    TCommThread link(&view, std::make_unique<TSilentSound>());
    TPtyModule pty;
    link.StartComm(pty.SlavePath(), 9600);
    QVERIFY(pty.Send("OK"));
    QTRY_COMPARE(view.Logged.size(), size_t(1));
    link.Terminate();
    const size_t shown = view.Shown.size();

    QVERIFY(pty.Send("ER" + WeightRecord('S', 42)));
    QTRY_COMPARE(link.LatestReading().Weight, 42);  // still parsed
    QCOMPARE(link.Respond(), int(scales::rspError));
    QTest::qWait(SettleMs);
    QCOMPARE(view.Logged.size(), size_t(1));
    QCOMPARE(view.Shown.size(), shown);
}

// ------------------------------------------------------------ port list

void TestLink::comNameForDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("com");  // empty: none
    QTest::newRow("ttyS0") << "ttyS0" << "COM1";
    QTest::newRow("ttyS31") << "ttyS31" << "COM32";
    QTest::newRow("ttyS32") << "ttyS32" << "";
    QTest::newRow("ttyUSB0") << "ttyUSB0" << "COM33";
    QTest::newRow("ttyUSB31") << "ttyUSB31" << "COM64";
    QTest::newRow("ttyACM0") << "ttyACM0" << "COM65";
    QTest::newRow("ttyACM31") << "ttyACM31" << "COM96";
    QTest::newRow("ttyACM32") << "ttyACM32" << "";
    QTest::newRow("leading zero") << "ttyUSB01" << "";
    QTest::newRow("no number") << "ttyS" << "";
    QTest::newRow("other family") << "rfcomm0" << "";
    QTest::newRow("pseudo-terminal") << "pts/3" << "";
}

void TestLink::comNameForDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, com);
    const std::optional<QString> name = ComNameForDevice(device);
    QCOMPARE(name.value_or(QString()), com);
}

void TestLink::deviceForComName_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("device");  // empty: none
    QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
    QTest::newRow("COM32") << "COM32" << "/dev/ttyS31";
    QTest::newRow("COM33") << "COM33" << "/dev/ttyUSB0";
    QTest::newRow("com64") << "com64" << "/dev/ttyUSB31";
    QTest::newRow("Com65") << "Com65" << "/dev/ttyACM0";
    QTest::newRow("COM96") << "COM96" << "/dev/ttyACM31";
    QTest::newRow("COM0") << "COM0" << "";
    QTest::newRow("COM97") << "COM97" << "";
    QTest::newRow("COM") << "COM" << "";
    QTest::newRow("COM01") << "COM01" << "";
    QTest::newRow("COM 1") << "COM 1" << "";
    QTest::newRow("XCOM1") << "XCOM1" << "";
}

void TestLink::deviceForComName()
{
    QFETCH(QString, com);
    QFETCH(QString, device);
    QCOMPARE(DeviceForComName(com).value_or(QString()), device);
}

void TestLink::comPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("COM7") << "COM7" << true;
    QTest::newRow("com5") << "com5" << true;
    QTest::newRow("cOm12") << "cOm12" << true;
    QTest::newRow("COM alone") << "COM" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("CO") << "CO" << false;
    QTest::newRow("XCOM1") << "XCOM1" << false;
    QTest::newRow("C0M1") << "C0M1" << false;
    QTest::newRow("ttyS0") << "ttyS0" << false;
}

void TestLink::comPrefix()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(HasComPrefix(name), listed);
}

void TestLink::portEntries()
{
    const std::vector<TSerialDevice> devices{
        {"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART"},
        {"pts/0", "/dev/pts/0", ""},
        {"ttyS0", "/dev/ttyS0", ""},
        {"rfcomm0", "/dev/rfcomm0", "Bluetooth"},
        {"ttyACM2", "/dev/ttyACM2", "Weighing module"},
        {"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART"},
    };
    const std::vector<TPortEntry> expected{
        {"COM34", "/dev/ttyUSB1", "FT232R USB UART"},
        {"COM1", "/dev/ttyS0", ""},
        {"COM67", "/dev/ttyACM2", "Weighing module"},
        {"COM34", "/dev/ttyUSB1", "FT232R USB UART"},  // neither sorted nor deduplicated
    };
    QVERIFY(PortEntriesFor(devices) == expected);
    QCOMPARE(PortToolTip(expected[0]), QStringLiteral("/dev/ttyUSB1\nFT232R USB UART"));
    QCOMPARE(PortToolTip(expected[1]), QStringLiteral("/dev/ttyS0"));
    QVERIFY(PortEntriesFor({}).empty());
}

void TestLink::systemPorts()
{
    // Whatever this machine has: every entry is a COM name that maps back.
    for (const TPortEntry& entry : SerialPortEntries()) {
        QVERIFY(HasComPrefix(entry.Name));
        QCOMPARE(DeviceForComName(entry.Name).value_or(QString()), entry.Device);
    }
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
SCALES_TEST_CLASS("link", TestLink);

#include "tst_link.moc"
