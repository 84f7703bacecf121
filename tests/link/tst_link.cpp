// The link object, TCommThread, on pseudo-terminals and fed directly: what
// it sends and routes, its reading listeners, a lost device, and the weight
// monitor on its own thread.
#include "CommandFrame.h"
#include "EventLoop.h"
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "NullCommView.h"
#include "PtyModule.h"
#include "SoundFakes.h"
#include "TComm.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "uCommThread.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const QString MsgAlreadyOpen = QString::fromUtf8("此串口已经打开");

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

// The window as the link object sees it: every call noted.
class TFakeView : public TNullCommView {
public:
    bool bDebug = true;
    bool bHex = true;
    std::vector<std::pair<QByteArray, bool>> Logged;
    std::vector<QString> Shown;  // every caption set, in order
    std::vector<std::chrono::steady_clock::time_point> ShownAt;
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
        ShownAt.push_back(std::chrono::steady_clock::now());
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
    void deviceLossLeavesProcessIdle_data();
    void deviceLossLeavesProcessIdle();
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
    void changeShownInItsOwnWakeUp();
    void fastChangesPaced();
    void unstableThenStableWithinCycle();
    void stableWeightsBeepOnlyAtFirst();
    void terminateWithdrawsPendingStep();
    void nothingReachesViewAfterTerminate();
};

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

void TestLink::changeShownInItsOwnWakeUp()
{
    // A record a period after the last showing is on the label when the
    // chunk has been handled, without a turn of the event loop.
    TFakeView view;
    TCommThread link(&view, std::make_unique<TSilentSound>());
    QTRY_COMPARE(view.Shown.size(), size_t(1));
    for (int weight : {1500, 1501, 1499}) {
        QTest::qWait(110);
        Feed(link, WeightRecord('S', weight));
        QCOMPARE(view.Caption, QStringLiteral("S%1").arg(weight));
    }
    QVERIFY(!view.bOffGuiThread);
}

void TestLink::fastChangesPaced()
{
    // A new weight every 10 ms: at most ten showings a second on average,
    // never two within 70 ms, and the last weight shown in the end.
    TFakeView view;
    TCommThread link(&view, std::make_unique<TSilentSound>());
    QTRY_COMPARE(view.Shown.size(), size_t(1));
    const size_t first = view.Shown.size();
    int weight = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        Feed(link, WeightRecord('U', ++weight));
        QTest::qWait(10);
    }
    QTRY_COMPARE(view.Caption, QStringLiteral("U%1").arg(weight));
    using namespace std::chrono;
    const std::vector<steady_clock::time_point> at(view.ShownAt.begin() + qsizetype(first), view.ShownAt.end());
    QVERIFY(at.size() >= 10);
    for (size_t i = 1; i < at.size(); ++i)
        QVERIFY2(at[i] - at[i - 1] >= 70ms, qPrintable(QString::number(i)));
    const auto span = duration_cast<milliseconds>(at.back() - at.front()).count();
    QVERIFY2(qint64(at.size()) <= 1 + (span + 30) / 100, qPrintable(QStringLiteral("%1 in %2 ms").arg(at.size()).arg(span)));
    QVERIFY(!view.bOffGuiThread);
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

SCALES_TEST_CLASS("link", TestLink);

#include "tst_link.moc"
