// A hundred pulled and replugged cables against module-sim, mid-traffic:
// the link reopens every time, keeps no descriptor or memory of the lost
// ports, and is idle while it waits.
#include "CommandFrame.h"
#include "EventLoop.h"
#include "NullCommView.h"
#include "SoundFakes.h"
#include "TestRunner.h"
#include "uCommThread.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <time.h>

namespace {

// Counts only opens flagged as returned. The first open by StartComm is not counted, so Returns
// equals Cycles after the loop.
class TLineCount : public TNullCommView {
public:
    TLineState State = TLineState::Closed;
    int Returns = 0;

    void LineChanged(const TLineEvent& event) override
    {
        State = event.State;
        if (event.State == TLineState::Open && event.bReturned)
            ++Returns;
    }
};

// One entry of /proc/self/fd per open descriptor. Both counts are taken the same way, so they
// compare.
int OpenDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// A line such as "VmRSS:   12345 kB" becomes "12345 kB" after mid(6) and trimmed, and the first
// field gives 12345. It returns -1 when the file is unreadable or has no such line.
qint64 ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// CPU time of the whole process in milliseconds: 1 s and 500000000 ns give 1500.0.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

class TestLineSoak : public QObject {
    Q_OBJECT
private slots:
    void hundredLossesAndReturns();
};

void TestLineSoak::hundredLossesAndReturns()
{
    constexpr int Cycles = 100;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("scale");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(MODULE_SIM), {"--rate", "200", "--link", link});
    QVERIFY(sim.waitForStarted(5000));
    // The simulator's first output is awaited and discarded before StartComm uses the link.
    QVERIFY(sim.waitForReadyRead(5000));
    sim.readAll();

    TLineCount view;
    TCommThread line(&view, std::make_unique<TSilentSound>());
    int readings = 0;
    line.AddReadingListener([&](const scales::TReading&, auto) { ++readings; });
    line.SetReopenPollMs(100);  // the same poll, faster, to keep the run short
    line.StartComm(link, 115200);
    const auto zero = scales::BuildFrame(scales::cmdZero, scales::TParamWidth::None);

    // The descriptor baseline is taken after the first return, so descriptors a reopen keeps for
    // good are in it. Memory is taken after ten cycles and may then grow by under 2048 KiB.
    int descriptors = 0;
    qint64 resident = 0;
    for (int i = 0; i < Cycles; ++i) {
        // Traffic both ways on the returned port, then the cable goes mid-stream.
        const int before = readings;
        // Three new readings since this cycle began show data flowing before the command is sent.
        QVERIFY2(IdleUntil([&] { return readings >= before + 3; }), qPrintable(QString::number(i)));
        QVERIFY(line.WriteCommData(zero.data(), 7));
        QVERIFY2(IdleUntil([&] { return line.Respond() == scales::rspOK; }), qPrintable(QString::number(i)));
        sim.write("drop\n");
        QVERIFY2(IdleUntil([&] { return view.State == TLineState::Lost; }), qPrintable(QString::number(i)));
        sim.write("plug\n");
        QVERIFY2(IdleUntil([&] { return view.State == TLineState::Open; }), qPrintable(QString::number(i)));
        sim.readAll();  // the new path
        if (i == 0)
            descriptors = OpenDescriptors();
        if (i == 9)
            resident = ResidentKiB();
    }
    QCOMPARE(view.Returns, Cycles);
    const int descriptorsAfter = OpenDescriptors();
    const qint64 residentAfter = ResidentKiB();
    qInfo("descriptors %d -> %d, resident %lld KiB -> %lld KiB", descriptors, descriptorsAfter, resident,
          residentAfter);
    QCOMPARE(descriptorsAfter, descriptors);
    QVERIFY2(residentAfter - resident < 2048, qPrintable(QString::number(residentAfter - resident)));

    // Waiting with the real poll costs next to nothing.
    line.SetReopenPollMs(TCommThread::ReopenPollMs);
    sim.write("drop\n");
    QVERIFY(IdleUntil([&] { return view.State == TLineState::Lost; }));
    const double cpu0 = CpuMs();
    QElapsedTimer wall;
    wall.start();
    Idle(2000);
    const double cpu = CpuMs() - cpu0;
    qInfo("waiting: %.1f ms CPU in %lld ms", cpu, wall.elapsed());
    // Idle CPU must stay under 2% of wall time: about 2000 ms allows under 40 ms.
    QVERIFY2(cpu < 0.02 * double(wall.elapsed()), qPrintable(QString::number(cpu)));
    QCOMPARE(view.State, TLineState::Lost);

    line.StopComm();
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(5000));
    // After the stop and quit, the link must be gone from the temporary folder.
    QVERIFY(!QFileInfo::exists(link));
}

SCALES_TEST_CLASS("linesoak", TestLineSoak);

#include "tst_linesoak.moc"
