// TComm's hand-over from the port's thread to the GUI thread: what the port
// thread has queued while the GUI thread was busy elsewhere arrives whole and
// in order, a loss after the bytes read before it, and nothing at all once the
// port is closed or the component gone.
#include "BackgroundWriter.h"
#include "EventLoop.h"
#include "PtyModule.h"
#include "TComm.h"
#include "TestRunner.h"
#include "WeightRecord.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a component delivered, in the order it came: chunks, and "lost".
struct TDeliveries {
    std::vector<QByteArray> Chunks;
    qsizetype Bytes = 0;
    int Lost = 0;
    bool bLostBeforeBytes = false;  // a chunk came after the loss
    bool bOffGuiThread = false;

    void Attach(TComm& comm)
    {
        comm.OnReceiveData = [this](TComm*, const std::uint8_t* buffer, std::uint16_t length) {
            bOffGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            bLostBeforeBytes |= Lost > 0;
            Chunks.emplace_back(reinterpret_cast<const char*>(buffer), length);
            Bytes += length;
        };
        comm.OnDeviceLost = [this](TComm*) { ++Lost; };
    }
    QByteArray All() const
    {
        QByteArray all;
        for (const QByteArray& c : Chunks)
            all += c;
        return all;
    }
};

QByteArray Records(qsizetype size)
{
    QByteArray stream;
    for (int i = 0; stream.size() < size; ++i)
        stream += WeightRecord(i % 5 ? 'S' : 'U', i);
    return stream;
}

// The pty's port, with the link's 5 ms gap.
void OnPty(TComm& comm, const TPtyModule& pty)
{
    comm.ReadIntervalTimeout = 5;
    comm.CommName = pty.SlavePath();
}

// Keeps the GUI thread away from its events until the port thread has read
// everything sent, and the gap has passed: what it read is queued by then.
bool StallUntilRead(const TPtyModule& pty)
{
    const QDeadlineTimer deadline(10000);
    while (pty.SlaveInputQueued() != 0) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

}  // namespace

class TestPortHandover : public QObject {
    Q_OBJECT
private slots:
    void lossAfterItsBytes();
    void nothingAfterStop_data();
    void nothingAfterStop();
    void destroyedWithChunksQueued();
    void busyWindowLosesNothing();
    void handlerLoopGetsWhatFollows();
};

void TestPortHandover::lossAfterItsBytes()
{
    TPtyModule pty;
    TComm comm;
    OnPty(comm, pty);
    TDeliveries got;
    got.Attach(comm);
    comm.StartComm();

    const QByteArray sent = Records(3000);
    QVERIFY(pty.Send(sent));
    QVERIFY(StallUntilRead(pty));
    pty.CloseMaster();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the port thread sees the hang-up meanwhile

    QVERIFY(IdleUntil([&] { return comm.DeviceLost(); }));
    Idle(50);
    QCOMPARE(got.All(), sent);
    QCOMPARE(got.Lost, 1);
    QVERIFY(!got.bLostBeforeBytes);
    QVERIFY(!got.bOffGuiThread);
}

void TestPortHandover::nothingAfterStop_data()
{
    QTest::addColumn<bool>("loss");
    QTest::newRow("chunks queued") << false;
    QTest::newRow("chunks and a loss queued") << true;
}

// The operator closes the port while the port thread has handed over what
// the GUI thread has not yet seen.
void TestPortHandover::nothingAfterStop()
{
    QFETCH(bool, loss);
    TPtyModule pty;
    TComm comm;
    OnPty(comm, pty);
    TDeliveries got;
    got.Attach(comm);
    comm.StartComm();

    QVERIFY(pty.Send(Records(2000)));
    QVERIFY(StallUntilRead(pty));
    if (loss) {
        pty.CloseMaster();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    comm.StopComm();
    Idle(100);
    QVERIFY(got.Chunks.empty());
    QCOMPARE(got.Lost, 0);
    QVERIFY(!comm.IsOpen());
    QVERIFY(!comm.DeviceLost());

    // Open again, the line is as new.
    if (!loss) {
        comm.StartComm();
        QVERIFY(pty.Send("OK"));
        QVERIFY(IdleUntil([&] { return !got.Chunks.empty(); }));
        QCOMPARE(got.All(), QByteArray("OK"));
    }
}

// The window goes while the line talks: whatever the port thread queued for
// the component goes with it.
void TestPortHandover::destroyedWithChunksQueued()
{
    TPtyModule pty;
    auto comm = std::make_unique<TComm>();
    OnPty(*comm, pty);
    int delivered = 0;
    comm->OnReceiveData = [&](TComm*, const std::uint8_t*, std::uint16_t) { ++delivered; };
    comm->StartComm();

    QVERIFY(pty.Send(Records(2000)));
    QVERIFY(StallUntilRead(pty));
    comm.reset();
    Idle(100);
    QCOMPARE(delivered, 0);
}

// A window busy for a second while the line floods: the port thread stops
// reading once it holds enough, so memory stays bounded, and starts again
// when the window catches up; nothing is lost or reordered.
void TestPortHandover::busyWindowLosesNothing()
{
    TPtyModule pty;
    TComm comm;
    OnPty(comm, pty);
    TDeliveries got;
    got.Attach(comm);
    comm.StartComm();

    const QByteArray stream = Records(1024 * 1024);
    TBackgroundWriter writer(pty.MasterFd(), {stream});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QVERIFY(IdleUntil([&] { return got.Bytes >= stream.size(); }, 30000));
    writer.Join();
    QCOMPARE(got.All(), stream);
    for (const QByteArray& chunk : got.Chunks)
        QVERIFY(chunk.size() >= 1 && chunk.size() <= TComm::ReceiveChunkMax);
    QVERIFY(!got.bOffGuiThread);
}

// A handler that waits in an event loop of its own, as a command's wait for
// its answer does, gets there the chunks queued behind its own, in order.
void TestPortHandover::handlerLoopGetsWhatFollows()
{
    TPtyModule pty;
    TComm comm;
    OnPty(comm, pty);
    TDeliveries got;
    got.Attach(comm);
    const auto record = comm.OnReceiveData;
    const QByteArray sent = Records(4 * TComm::ReceiveChunkMax + 100);
    bool bWaited = false;
    bool bAllInLoop = false;
    comm.OnReceiveData = [&](TComm* sender, const std::uint8_t* buffer, std::uint16_t length) {
        record(sender, buffer, length);
        if (!bWaited) {
            bWaited = true;
            bAllInLoop = IdleUntil([&] { return got.Bytes >= sent.size(); }, 3000);
        }
    };
    comm.StartComm();

    QVERIFY(pty.Send(sent));
    QVERIFY(StallUntilRead(pty));
    QVERIFY(IdleUntil([&] { return bWaited; }));
    QVERIFY(bAllInLoop);
    QCOMPARE(got.All(), sent);
}

SCALES_TEST_CLASS("porthandover", TestPortHandover);

#include "tst_porthandover.moc"
