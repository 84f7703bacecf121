// The window through a port's life: a pulled cable shown at once, the wait
// in the status bar, the return by itself, the close that ends the wait,
// and the weight label that never shows an old reading as live.
#include "OpenFailure.h"
#include "Child.h"
#include "PtyModule.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "WindowFixture.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

const QString Waiting = QString::fromUtf8("串口已断开，等待重新连接：");
const QString Returned = QString::fromUtf8("串口已重新连接：");

bool PointLink(const QString& link, const QString& target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

// What the window showed at one moment.
struct TShown {
    QString Status;
    QString Caption;
    QString Weight;
    QStringList Enabled;  // of the command controls and btnStudyFull
    bool bGrey = false;   // the label drawn in the disabled grey
};

}  // namespace

class TestLineState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lossShownAtOnce();
    void returnsByItself();
    void closeStopsWaiting();
    void failureWhileWaitingInStatusBarOnly();
    void lossEndsAWaitAtOnce();
    void staleReadingTurnsGrey();

private:
    TfrmMain* OpenOnLink();
    void Lose();
    TShown Shown() const;
    QString Status() const { return Child<QLabel>(*F->Window, "StatusPanel0")->text(); }

    TErrorLog FErrors;
    QTemporaryDir FDir;
    QString FName;
    std::unique_ptr<TPtyModule> FPty;
    std::unique_ptr<TWindowFixture> F;
};

void TestLineState::init()
{
    FErrors = {};
    FErrors.Install();
    QVERIFY(FDir.isValid());
    FName = FDir.filePath("scale");
    FPty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, FPty->SlavePath()));
    F = std::make_unique<TWindowFixture>();
}

void TestLineState::cleanup()
{
    F.reset();
    FPty.reset();
    QFile::remove(FName);
    SetExceptionHandler(nullptr);
}

// The port opened under the link's name, with a live reading on the label.
TfrmMain* TestLineState::OpenOnLink()
{
    TfrmMain* w = F->Create();
    w->show();
    F->Combo("ComboPort")->setEditText(FName);
    F->Button("btnStartCom")->click();
    if (!w->ComOpened() || !FPty->Send(WeightRecord('S', 1234)))
        return nullptr;
    if (!IdleUntil([&] { return Child<QLabel>(*F->Window, "lblWeight")->text() == "S1234"; }))
        return nullptr;
    return w;
}

void TestLineState::Lose()
{
    FPty->CloseMaster();
    FPty->CloseSlave();
}

TShown TestLineState::Shown() const
{
    TShown s{Status(), F->Button("btnStartCom")->text(), Child<QLabel>(*F->Window, "lblWeight")->text(), {}, false};
    for (const char* name : CommandControls) {
        if (Child<QWidget>(*F->Window, name)->isEnabled())
            s.Enabled << name;
    }
    if (Child<QWidget>(*F->Window, "btnStudyFull")->isEnabled())
        s.Enabled << "btnStudyFull";
    const QLabel* label = Child<QLabel>(*F->Window, "lblWeight");
    const QPalette::ColorGroup group = label->isEnabled() ? QPalette::Active : QPalette::Disabled;
    s.bGrey = label->palette().color(group, QPalette::WindowText) ==
              label->palette().color(QPalette::Disabled, QPalette::WindowText);
    return s;
}

// Everything is in place when the state changes, without waiting for an
// idle moment, and stays so after it.
void TestLineState::lossShownAtOnce()
{
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    Idle(20);
    QVERIFY(!Shown().bGrey);
    std::optional<TShown> atLoss;
    connect(&w->LineView(), &TLineView::StateChanged, this, [&](TLineState s) {
        if (s == TLineState::Lost)
            atLoss = Shown();
    });

    Lose();
    QVERIFY(IdleUntil([&] { return atLoss.has_value(); }, 100));
    for (const TShown& s : {*atLoss, Shown()}) {
        QCOMPARE(s.Status, Waiting + FName);
        QCOMPARE(s.Caption, QString::fromUtf8("关闭串口"));
        QCOMPARE(s.Enabled, QStringList{});
        QVERIFY(s.bGrey);
        QCOMPARE(s.Weight, QStringLiteral("S1234"));  // the value stays, greyed
        Idle(50);
    }
    QVERIFY(w->ComOpened());
    QVERIFY(F->Dialogs->Messages.isEmpty());
    QVERIFY(FErrors.Messages.isEmpty());
}

void TestLineState::returnsByItself()
{
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    Lose();
    QVERIFY(IdleUntil([&] { return Status().startsWith(Waiting); }));

    FPty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, FPty->SlavePath()));
    QVERIFY(IdleUntil([&] { return Status() == Returned + FName; }, 3 * TCommThread::ReopenPollMs));
    Idle(20);
    TShown s = Shown();
    QCOMPARE(s.Enabled.size(), int(CommandControls.size()));
    // Nothing read since the return: grey once the last reading is a second old.
    QVERIFY(IdleUntil([&] { return Shown().bGrey; }, 2000));
    QVERIFY(FPty->Send(WeightRecord('U', -20)));
    QVERIFY(IdleUntil([&] { return Child<QLabel>(*F->Window, "lblWeight")->text() == "U-20" && !Shown().bGrey; }));
    // The return is news for a few seconds, then the panel names the open port.
    QVERIFY(IdleUntil([&] { return Status() == QString::fromUtf8("串口已打开：") + FName; },
                      TLineView::ReturnShownMs + 1000));
    QVERIFY(F->Dialogs->Messages.isEmpty());
    QVERIFY(FErrors.Messages.isEmpty());
}

void TestLineState::closeStopsWaiting()
{
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    Lose();
    QVERIFY(IdleUntil([&] { return Status().startsWith(Waiting); }));

    F->Button("btnStartCom")->click();
    QVERIFY(!w->ComOpened());
    Idle(20);
    QCOMPARE(Shown().Caption, QString::fromUtf8("打开串口"));
    QCOMPARE(Status(), QString());
    QCOMPARE(w->LineView().State(), TLineState::Closed);

    FPty = std::make_unique<TPtyModule>();
    QVERIFY(PointLink(FName, FPty->SlavePath()));
    Idle(3 * TCommThread::ReopenPollMs);
    QVERIFY(!CommThread->Com().IsOpen());
    QCOMPARE(Status(), QString());
    QCOMPARE(Shown().Enabled, QStringList{});
}

// Back but busy: the status bar says why, no box opens, and the port is
// taken as soon as it is free.
void TestLineState::failureWhileWaitingInStatusBarOnly()
{
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    Lose();
    QVERIFY(IdleUntil([&] { return Status().startsWith(Waiting); }));

    FPty = std::make_unique<TPtyModule>();
    TComm holder;
    holder.CommName = FPty->SlavePath();
    holder.StartComm();
    QVERIFY(PointLink(FName, FPty->SlavePath()));
    const QString busy = Waiting + FName +
                         QString::fromUtf8("（已被另一个程序占用（%1，进程号 %2））")
                             .arg(ProcessName(QCoreApplication::applicationPid()))
                             .arg(QCoreApplication::applicationPid());
    QVERIFY(IdleUntil([&] { return Status() == busy; }, 3 * TCommThread::ReopenPollMs));
    Idle(2 * TCommThread::ReopenPollMs);
    QVERIFY(F->Dialogs->Messages.isEmpty());
    QVERIFY(FErrors.Messages.isEmpty());

    holder.StopComm();
    QVERIFY(IdleUntil([&] { return Status() == Returned + FName; }, 3 * TCommThread::ReopenPollMs));
    QVERIFY(w->ComOpened());
}

// A frame that went with the device gets no answer: its wait ends with the
// loss rather than after 5000 ms.
void TestLineState::lossEndsAWaitAtOnce()
{
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    Idle(20);
    bool timerRunningAtMessage = false;
    F->Dialogs->OnMessage = [&](const QString&) { timerRunningAtMessage = w->Timer1().isActive(); };
    QTimer::singleShot(200, this, [&] { Lose(); });
    F->Button("btnZero")->click();
    QCOMPARE(F->Dialogs->Messages, QStringList{"ERROR!"});
    QVERIFY(timerRunningAtMessage);
}

// Older than a second is grey, value kept; the next record is live. On a
// clock of the test's own, so the second is exact.
void TestLineState::staleReadingTurnsGrey()
{
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    F->Clock = [&] { return now; };
    TfrmMain* w = OpenOnLink();
    QVERIFY(w);
    TLineView& line = w->LineView();
    Idle(20);
    QVERIFY(!Shown().bGrey);

    now += 999ms;
    line.CheckFresh();
    QVERIFY(!Shown().bGrey);
    now += 1ms;
    line.CheckFresh();
    QVERIFY(Shown().bGrey);
    QCOMPARE(Shown().Weight, QStringLiteral("S1234"));
    QCOMPARE(Shown().Enabled.size(), int(CommandControls.size()));  // still open: only the look

    QVERIFY(FPty->Send(WeightRecord('S', 1234)));  // the same reading, read again
    QVERIFY(IdleUntil([&] { return !Shown().bGrey; }));
    now += 600ms;
    QVERIFY(FPty->Send(WeightRecord('S', 1240)));
    QVERIFY(IdleUntil([&] { return Shown().Weight == "S1240"; }));
    now += 600ms;  // 1200 ms after the first, 600 after the last
    line.CheckFresh();
    QVERIFY(!Shown().bGrey);
}

SCALES_TEST_CLASS("linestate", TestLineState);

#include "tst_linestate.moc"
