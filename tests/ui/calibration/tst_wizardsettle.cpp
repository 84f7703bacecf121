// What the wizard takes as a reading, end to end against module-sim: a
// repetition needs the load lifted and put on again, and the checks after
// zero and span judge the settled value, not one noisy reading.
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace scales;

namespace {

QString Text(TWizardFixture& x, const char* label) { return x.Get<QLabel>(label)->text(); }

}  // namespace

class TestWizardSettle : public QObject {
    Q_OBJECT

private slots:
    void repetitionNeedsLoadLifted();
    void noisyChecksJudgeSettledValue();
};

// A repetition with the weight left on waits, saying so, until the load
// went off and came on again.
void TestWizardSettle::repetitionNeedsLoadLifted()
{
    TWizardFixture x;
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("chkRepeatability");
    x.Click("btnStart");
    const auto& plan = x.Proc()->Setup().Plan.Rows();
    std::size_t second = 0;
    for (std::size_t i = 1; i < plan.size() && !second; ++i)
        if (plan[i].Kind == TRowKind::Repeat && plan[i - 1].Kind == TRowKind::Repeat)
            second = i;
    QVERIFY(second > 0);
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Step() == TProcedureStep::Verification && x.Proc()->RowIndex() == second; }),
             qPrintable(x.Where()));
    // The first repetition's load still on, steady.
    QVERIFY(x.Proc()->AwaitingLift());
    IdleUntil([] { return false; }, 2000);
    QCOMPARE(x.Proc()->Record().Rows.size(), second);
    QCOMPARE(Text(x, "lblInstruction"), QStringLiteral("请取下砝码，再放上"));
    x.Get<QCheckBox>("chkAutoAdvance")->click();  // by hand: refused the same way
    x.Click("btnCapture");
    QCOMPARE(Text(x, "lblRunStatus"), QStringLiteral("请取下砝码，再放上"));
    x.Get<QCheckBox>("chkAutoAdvance")->click();
    sim.Command(QStringLiteral("load 0"));
    QVERIFY(IdleUntil([&] { return !x.Proc()->AwaitingLift(); }, 10000));
    QCOMPARE(x.Proc()->Record().Rows.size(), second);
    sim.Command(QStringLiteral("load 7500"));
    QVERIFY(IdleUntil([&] { return x.Proc()->Record().Rows.size() == second + 1; }, 10000));
    sim.Command(QStringLiteral("load 0"));  // lifted for the next repetition
    QVERIFY(IdleUntil([&] { return !x.Proc()->AwaitingLift(); }, 10000));
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished(); }), qPrintable(x.Where()));
    QCOMPARE(x.Proc()->Record().Verdict, TVerdict::Pass);
}

// Reading noise of 0.3 e: the checks after zero and span judge the settled
// value, so no run stops on one reading. Twenty runs to the first row.
void TestWizardSettle::noisyChecksJudgeSettledValue()
{
    TWizardFixture x;
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({QStringLiteral("--noise"), QStringLiteral("3")}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.F.Dialogs->bYes = true;
    for (int run = 0; run < 20; ++run) {
        x.FillIn("10", "30000", "15000");
        x.Click("btnStart");
        QVERIFY(x.Proc());
        QString stopped;
        QVERIFY2(x.Drive(sim,
                         [&] {
                             if (x.Proc()->Stopped())
                                 stopped = QString::fromStdString(x.Proc()->StopReason().Text());
                             return !stopped.isEmpty() || x.Proc()->Step() == TProcedureStep::Verification;
                         }),
                 qPrintable(x.Where()));
        QVERIFY2(stopped.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(stopped)));
        const TCalibrationRecord& r = x.Proc()->Record();
        QVERIFY(r.Zero.bPass && r.Span.bPass && r.EmptyAfterSpan.bPass);
        QCOMPARE(r.Zero.Attempts, 1);
        QCOMPARE(r.Span.Attempts, 1);
        x.Click("btnAbort");
        QVERIFY(x.Proc()->Finished());
        x.Click("btnNewRun");
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageModule));
    }
}

SCALES_TEST_CLASS("wizardsettle", TestWizardSettle);

#include "tst_wizardsettle.moc"
