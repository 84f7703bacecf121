// A port's life seen from the link object: the loss, the wait with its
// poll, the return under the same name or as the same adapter under
// another, the close that ends the wait, and the cause of a failed open.
#include "EventLoop.h"
#include "Exceptions.h"
#include "ExpectThrow.h"
#include "NullCommView.h"
#include "OpenFailure.h"
#include "SoundFakes.h"
#include "PtyModule.h"
#include "TComm.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "uCommThread.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The window as far as the line's life goes.
class TLineRecorder : public TNullCommView {
public:
    std::vector<TLineEvent> Events;

    void LineChanged(const TLineEvent& event) override { Events.push_back(event); }

    TLineState Last() const { return Events.empty() ? TLineState::Closed : Events.back().State; }
};

// A typed name that is a symbolic link, pointed anew as a udev rule would.
bool PointLink(const QString& link, const QString& target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

TSerialDevice Adapter(const QString& location, const QString& serial)
{
    TSerialDevice d;
    d.Name = QFileInfo(location).fileName();
    d.Location = location;
    d.SerialNumber = serial;
    d.VendorId = 0x0403;
    d.ProductId = 0x6001;
    return d;
}

// Child mode: opens the port as an unprivileged user and prints the error.
int OpenAsNobody(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 3;
    QCoreApplication app(argc, argv);
    TComm comm;
    comm.CommName = QString::fromLocal8Bit(argv[2]);
    std::printf("%s\n", ThrownMessage<ECommsError>([&] { comm.StartComm(); }).toUtf8().constData());
    return 0;
}

const QString MsgOpenFailed = QString::fromUtf8("打开串口出错\r\n此串口不存在或被占用");

}  // namespace

class TestLineLife : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lossToldAtOnce();
    void returnsUnderTypedName();
    void sameAdapterUnderNewName();
    void otherAdapterAtOldNameNotTaken();
    void failedReopenSaysWhyOnce();
    void closeEndsTheWait();
    void causeLines_data();
    void causeLines();
    void noPermission();

private:
    std::unique_ptr<TLineRecorder> FView;
    std::unique_ptr<TCommThread> FLink;
    std::vector<TSerialDevice> FDevices;
    QTemporaryDir FDir;
    QString FName;  // the name the operator typed: a link in FDir
};

void TestLineLife::init()
{
    QVERIFY(FDir.isValid());
    FName = FDir.filePath("scale");
    FDevices.clear();
    FView = std::make_unique<TLineRecorder>();
    FLink = std::make_unique<TCommThread>(FView.get(), std::make_unique<TSilentSound>());
    FLink->SetDeviceSource([this] { return FDevices; });
}

void TestLineLife::cleanup()
{
    FLink.reset();
    FView.reset();
    QFile::remove(FName);
}

void TestLineLife::lossToldAtOnce()
{
    TPtyModule pty;
    QVERIFY(PointLink(FName, pty.SlavePath()));
    FLink->StartComm(FName, 9600);
    QCOMPARE(FView->Events.size(), 1u);
    QCOMPARE(FView->Last(), TLineState::Open);
    QVERIFY(!FView->Events.back().bReturned);

    pty.CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }, 100));
    QCOMPARE(FView->Events.back().PortName, FName);
    QVERIFY(FView->Events.back().Cause.isEmpty());
    QCOMPARE(FLink->LineState(), TLineState::Lost);
    QVERIFY(FLink->ComActive());  // open until the operator closes it
    const std::uint8_t zero[7] = {0x01, 0x22, 0, 0, 0, 0, 0x23};
    QVERIFY(!FLink->WriteCommData(zero, 7));
}

// The link is followed anew at each poll: its new target is opened with
// the same settings, and the line carries again.
void TestLineLife::returnsUnderTypedName()
{
    auto pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    FLink->StartComm(FName, 19200);
    pty->CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }));

    pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    // The poll's own timer, not a hook: the return is noticed within a period or two.
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Open; }, 3 * TCommThread::ReopenPollMs));
    QCOMPARE(FView->Events.back().PortName, FName);
    QVERIFY(FView->Events.back().bReturned);
    QCOMPARE(FLink->Com().BaudRate, 19200);

    QVERIFY(pty->Send(WeightRecord('S', 4321)));
    QVERIFY(IdleUntil([&] { return FLink->LatestReading().Weight == 4321; }));
    const std::uint8_t tare[7] = {0x01, 0x23, 0, 0, 0, 0, 0x22};
    QVERIFY(FLink->WriteCommData(tare, 7));
    QCOMPARE(pty->Receive(7), QByteArray(reinterpret_cast<const char*>(tare), 7));
}

// ttyUSB0 comes back as ttyUSB1: the adapter is known by its serial number
// and ids, and its new name is what the operator is told.
void TestLineLife::sameAdapterUnderNewName()
{
    auto first = std::make_unique<TPtyModule>();
    FDevices = {Adapter(first->SlavePath(), "A1B2C3")};
    FLink->StartComm(first->SlavePath(), 9600);
    first->CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }));
    FDevices.clear();  // pulled: not listed
    FLink->PollReopen();
    QCOMPARE(FView->Last(), TLineState::Lost);

    TPtyModule second;
    FDevices = {Adapter("/dev/ttyUSB9", "OTHER"), Adapter(second.SlavePath(), "A1B2C3")};
    FLink->PollReopen();
    QCOMPARE(FView->Last(), TLineState::Open);
    QCOMPARE(FView->Events.back().PortName, second.SlavePath());
    QVERIFY(second.Send("OK"));
    QVERIFY(IdleUntil([&] { return FLink->Respond() == scales::rspOK; }));
}

// With the adapter known, another one that now holds the old name is
// another module: the wait goes on.
void TestLineLife::otherAdapterAtOldNameNotTaken()
{
    auto first = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, first->SlavePath()));
    FDevices = {Adapter(first->SlavePath(), "A1B2C3")};
    FLink->StartComm(FName, 9600);
    first->CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }));

    TPtyModule second;
    QVERIFY(PointLink(FName, second.SlavePath()));
    FDevices = {Adapter(second.SlavePath(), "ZZZZ")};
    FLink->PollReopen();
    QCOMPARE(FView->Last(), TLineState::Lost);
    FDevices = {Adapter(second.SlavePath(), "A1B2C3")};
    FLink->PollReopen();
    QCOMPARE(FView->Last(), TLineState::Open);
}

// Back but held by another program: still waiting, the cause told once,
// and opened as soon as it is free.
void TestLineLife::failedReopenSaysWhyOnce()
{
    auto pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    FLink->StartComm(FName, 9600);
    pty->CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }));

    pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    TComm holder;
    holder.CommName = pty->SlavePath();
    holder.StartComm();
    const std::size_t before = FView->Events.size();
    FLink->PollReopen();
    FLink->PollReopen();
    QCOMPARE(FView->Events.size(), before + 1);
    QCOMPARE(FView->Last(), TLineState::Lost);
    QCOMPARE(FView->Events.back().Cause,
             QString::fromUtf8("已被另一个程序占用（%1，进程号 %2）")
                 .arg(ProcessName(QCoreApplication::applicationPid()))
                 .arg(QCoreApplication::applicationPid()));

    holder.StopComm();
    FLink->PollReopen();
    QCOMPARE(FView->Last(), TLineState::Open);
    QVERIFY(FView->Events.back().Cause.isEmpty());
}

void TestLineLife::closeEndsTheWait()
{
    auto pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    FLink->StartComm(FName, 9600);
    pty->CloseMaster();
    QVERIFY(IdleUntil([&] { return FView->Last() == TLineState::Lost; }));

    FLink->StopComm();
    QCOMPARE(FView->Last(), TLineState::Closed);
    QVERIFY(!FLink->ComActive());
    QVERIFY(!FLink->Com().IsOpen());
    pty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, pty->SlavePath()));
    const std::size_t events = FView->Events.size();
    Idle(3 * TCommThread::ReopenPollMs);
    QCOMPARE(FView->Events.size(), events);
    QCOMPARE(FLink->LineState(), TLineState::Closed);
    // Opened again by hand, it is the operator's port as before.
    FLink->StartComm(FName, 9600);
    QCOMPARE(FView->Last(), TLineState::Open);
}

// The cause as the operator reads it, for each thing the system can say.
void TestLineLife::causeLines_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("line");
    QTest::newRow("no permission") << int(TOpenCause::NoPermission) << qint64(0) << "dialout"
                                   << QString::fromUtf8("没有权限：用户不在 dialout 组中（加入该组后需重新登录）");
    QTest::newRow("no such device") << int(TOpenCause::NoDevice) << qint64(0) << "" << QString::fromUtf8("设备不存在");
    QTest::newRow("in use, holder named") << int(TOpenCause::InUse) << qint64(4242) << ""
                                          << QString::fromUtf8("已被另一个程序占用（进程号 4242）");
    QTest::newRow("in use, holder unknown") << int(TOpenCause::InUse) << qint64(0) << ""
                                            << QString::fromUtf8("已被另一个程序占用");
}

void TestLineLife::causeLines()
{
    QFETCH(int, cause);
    QFETCH(qint64, pid);
    QFETCH(QString, group);
    QFETCH(QString, line);
    TOpenFailure failure;
    failure.Cause = TOpenCause(cause);
    failure.Pid = pid;
    failure.Group = group;
    QCOMPARE(OpenFailureLine(failure), line);
}

// A real refusal: the test as an unprivileged user, on a device only its
// owner may open.
void TestLineLife::noPermission()
{
    TPtyModule pty;
    const QByteArray path = QFile::encodeName(pty.SlavePath());
    QVERIFY(::chmod(path.constData(), ::geteuid() == 0 ? 0600 : 0) == 0);
    // A device of root's group names the group serial adapters have.
    const QFileInfo device(pty.SlavePath());
    const QString group = device.groupId() == 0 ? QStringLiteral("dialout") : device.group();
    const QString expected = MsgOpenFailed + "\r\n" +
                             QString::fromUtf8("没有权限：用户不在 %1 组中（加入该组后需重新登录）").arg(group);
    if (::geteuid() != 0) {
        TComm comm;
        comm.CommName = pty.SlavePath();
        QCOMPARE(ThrownMessage<ECommsError>([&] { comm.StartComm(); }), expected);
        return;
    }
    QProcess child;
    child.start(TestExecutable(), {"--open-as-nobody", pty.SlavePath()});
    QVERIFY(child.waitForFinished(10000));
    if (child.exitCode() == 3)
        QSKIP("no unprivileged user to be");
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
}

SCALES_TEST_CHILD_MODE("--open-as-nobody", OpenAsNobody);
SCALES_TEST_CLASS("linelife", TestLineLife);

#include "tst_linelife.moc"
