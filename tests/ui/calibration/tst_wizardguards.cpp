// The wizard's guards end to end against module-sim, driven through the
// wizard's own controls: an operator's mistakes, each with what the wizard
// shows, what reaches the module and what the record keeps; and every
// control of the run's pages named.
#include "CommandFrame.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cstdlib>

using namespace scales;

namespace {

QString Text(TWizardFixture& x, const char* label) { return x.Get<QLabel>(label)->text(); }

// Until the settled reading is near grams, then "记录".
bool PressAt(TWizardFixture& x, std::int32_t grams)
{
    // Waits up to 20 s for the settled reading to come within 5 g of grams, one division at the 5
    // g division these tests use; for 4000 g, anything from 3995 to 4005 g qualifies. The button
    // is then clicked either way, and the result tells the caller whether the reading got there.
    const bool settled = IdleUntil(
        [&] {
            const auto s = x.Proc()->Settled();
            return s && std::abs(*s - grams) <= 5;
        },
        20000);
    x.Click("btnCapture");
    return settled;
}

// Controls on a page without an accessible name, by object name.
void Unnamed(QAccessibleInterface* iface, QStringList& out)
{
    // A missing interface for a child ends that branch.
    if (!iface)
        return;
    // Roles that count as controls; other roles are only walked through.
    static const QList<QAccessible::Role> Controls{QAccessible::PushButton, QAccessible::CheckBox,
                                                   QAccessible::ProgressBar, QAccessible::StaticText,
                                                   QAccessible::Table,      QAccessible::EditableText,
                                                   QAccessible::ComboBox};
    // A name of spaces only counts as none; a control with no object behind it shows as "?".
    if (Controls.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        out << (iface->object() ? iface->object()->objectName() : QStringLiteral("?"));
    if (iface->role() == QAccessible::Table)
        return;  // its cells are named by their text
    // Depth first through every child of the accessible tree.
    for (int i = 0; i < iface->childCount(); ++i)
        Unnamed(iface->child(i), out);
}

}  // namespace

// Two cases: each operator mistake run against the simulator to the end of the run, and the
// accessible naming of the run's pages.
class TestWizardGuards : public QObject {
    Q_OBJECT

private slots:
    void operatorMistakes_data();
    void operatorMistakes();
    void controlsNamed();
};

void TestWizardGuards::operatorMistakes_data()
{
    QTest::addColumn<QString>("mistake");
    QTest::addColumn<bool>("manual");      // "稳定后自动记录" off: "记录" pressed
    QTest::addColumn<QString>("shown");     // what the wizard says while the guard holds
    QTest::addColumn<int>("heldCode");      // the calibration frame not sent meanwhile (0: none concerned)
    QTest::addColumn<int>("zeroFrames");    // sent by the end of the run
    QTest::addColumn<int>("spanFrames");
    QTest::addColumn<QString>("verdict");   // the record's word

    // Texts the wizard is expected to show word for word, each compared with a label or with the
    // question asked.
    const QString span14 = QStringLiteral("应为 15000 g，读数 14000 g：请检查砝码");
    const QString span1 = QStringLiteral("应为 15000 g，读数 1000 g：请检查砝码");
    // 4000 g read against a limit of 20 % of the 15000 g Max, which is 3000 g.
    const QString zeroFar =
        QStringLiteral("读数 4000 g，离零点超过最大秤量的 20 %（3000 g）：秤台上可能还有东西。仍然零点校准？");
    const QString point = QStringLiteral("应为 100 g，读数 1100 g：请检查砝码");
    const QString overload = QStringLiteral("15000 g：超载（读数 16000 g）");
    const QString abort = QStringLiteral("中止这次校准？记录将保存为“未完成”。");
    // The guard keeps the span command from going out on the wrong weight; one span frame still
    // goes out by the end, on 15000 g as checked after the run, and the run passes.
    QTest::newRow("span with 14000 g for 15000 g") << "span" << false << span14 << 0x27 << 1 << 1 << "pass";
    QTest::newRow("span with 1000 g for 15000 g, by hand") << "span" << true << span1 << 0x27 << 1 << 1 << "pass";
    // bYes is set false in the branch, so the question is answered No and the zero waits.
    QTest::newRow("zero with 4000 g on: asked, no") << "zeroFar" << false << zeroFar << 0x26 << 1 << 1 << "pass";
    QTest::newRow("zero with 4000 g on, by hand") << "zeroFar" << true << zeroFar << 0x26 << 1 << 1 << "pass";
    // Two zero and two span frames: the pair taken with 1000 g on, then the pair after Retry.
    QTest::newRow("zero with 1000 g on, span taken anyway: both again")
        << "zeroLoaded" << false << QStringLiteral("按 重试 重新零点校准和满重校准") << 0 << 2 << 2 << "pass";
    QTest::newRow("1100 g for 100 g taken anyway, then taken again")
        << "point" << false << point << 0 << 1 << 1 << "pass";
    QTest::newRow("1100 g for 100 g, by hand, taken again") << "point" << true << point << 0 << 1 << 1 << "pass";
    // An overloaded row fails the run without stopping it.
    QTest::newRow("overload at 15000 g") << "overload" << false << overload << 0 << 1 << 1 << "fail";
    QTest::newRow("overload at 15000 g, by hand") << "overload" << true << overload << 0 << 1 << 1 << "fail";
    // Aborted at zero before any calibration frame, the record is kept as incomplete.
    QTest::newRow("abort asked") << "abort" << true << abort << 0x26 << 0 << 0 << "incomplete";
}

// Drives a run to the step a mistake belongs to, makes the mistake through the simulator, checks
// what the guard shows and withholds, then lets the run finish; the shared checks after the
// branches compare the frames counted, the verdict shown and stored, and the record's JSON.
void TestWizardGuards::operatorMistakes()
{
    QFETCH(QString, mistake);
    QFETCH(bool, manual);
    QFETCH(QString, shown);
    QFETCH(int, heldCode);
    QFETCH(int, zeroFrames);
    QFETCH(int, spanFrames);
    QFETCH(QString, verdict);

    // Opened with a record store, so the finished record can be found in it below.
    TWizardFixture x(QStringLiteral("records.sqlite"));
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({QStringLiteral("--verbose")}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    // A test weight below Max: a span taken on a wrong zero still reads
    // below the overload there.
    const bool bLoadedZero = mistake == QLatin1String("zeroLoaded");
    // With 1000 g on at zero, the 10000 g test weight reads 10000 − 1000 = 9000 g, the text the
    // zeroLoaded branch expects.
    x.FillIn("5", "15000", bLoadedZero ? "10000" : "15000");
    if (manual)
        x.Get<QCheckBox>("chkAutoAdvance")->click();
    x.Click("btnStart");
    QVERIFY(x.Proc());
    QCOMPARE(x.Proc()->AutoAdvance(), !manual);
    // Every wait through the run uses a 90 s limit and passes on the manual flag, so each branch
    // states only where to stop.
    const auto drive = [&](const std::function<bool()>& done) { return x.Drive(sim, done, 90000, manual); };
    // step and row are captured by value because the returned predicate is called after at has
    // returned; x outlives every use.
    const auto at = [&](TProcedureStep step, std::size_t row = 0) {
        return [&x, step, row] {
            return x.Proc()->Step() == step && (step != TProcedureStep::Verification || x.Proc()->RowIndex() == row);
        };
    };
    // Waits up to 20 s for a guard of that kind to be raised.
    const auto guarded = [&](TGuardKind kind) {
        return IdleUntil([&] { return x.Proc()->Guard() && x.Proc()->Guard()->Kind == kind; }, 20000);
    };
    // The guard holds: nothing of the step reaches the module.
    const auto held = [&] {
        // One second in which a withheld frame would have time to arrive; heldCode 0 skips the
        // frame count.
        Idle(1000);
        return heldCode == 0 || sim.FramesWithCode(std::uint8_t(heldCode)) == 0;
    };

    if (mistake == QLatin1String("span")) {
        // By hand the weight is further off: 1000 g rather than 14000 g, for 15000 g.
        const std::int32_t wrong = manual ? 1000 : 14000;
        QVERIFY2(drive(at(TProcedureStep::SpanLoad)), qPrintable(x.Where()));
        sim.Command(QStringLiteral("load %1").arg(wrong));
        if (manual)
            QVERIFY(PressAt(x, wrong));
        QVERIFY2(guarded(TGuardKind::SpanOffBand), qPrintable(x.Where()));
        QCOMPARE(Text(x, "lblInstruction"), shown);
        // Pressing 记录 by hand also puts the reason in the run status.
        if (manual)
            QCOMPARE(Text(x, "lblRunStatus"), shown);
        QVERIFY(x.Get<QPushButton>("btnTakeAnyway")->isVisible());
        QVERIFY(held());
        // Held at the span step; the final drive later completes it.
        QCOMPARE(x.Proc()->Step(), TProcedureStep::SpanLoad);
    } else if (mistake == QLatin1String("zeroFar")) {
        QVERIFY2(drive(at(TProcedureStep::ZeroEmpty)), qPrintable(x.Where()));
        // The question that comes will be answered No.
        x.F.Dialogs->bYes = false;
        sim.Command(QStringLiteral("load 4000"));
        if (manual)
            QVERIFY(PressAt(x, 4000));
        QVERIFY2(IdleUntil([&] { return !x.F.Dialogs->Questions.isEmpty(); }, 20000), qPrintable(x.Where()));
        QCOMPARE(x.F.Dialogs->Questions, QStringList{shown});
        QCOMPARE(x.F.Dialogs->Parents.last(), x.W);
        QVERIFY(held());
        // Still one question after the wait: not asked again for the same reading.
        QCOMPARE(x.F.Dialogs->Questions.size(), 1);  // asked once for what it names
        QCOMPARE(Text(x, "lblInstruction"), shown);
    } else if (mistake == QLatin1String("zeroLoaded")) {
        // Within the zero-setting range: zero takes it; the span weight
        // then reads short, and once taken anyway the empty platform tells.
        QVERIFY2(drive(at(TProcedureStep::ZeroEmpty)), qPrintable(x.Where()));
        // 1000 g lies within the zero-setting range, so zero is taken with it on and the run moves
        // to the span step.
        sim.Command(QStringLiteral("load 1000"));
        QVERIFY2(IdleUntil([&] { return x.Proc()->Step() == TProcedureStep::SpanLoad; }, 20000), qPrintable(x.Where()));
        sim.Command(QStringLiteral("load 10000"));
        QVERIFY2(guarded(TGuardKind::SpanOffBand), qPrintable(x.Where()));
        QCOMPARE(Text(x, "lblInstruction"), QStringLiteral("应为 10000 g，读数 9000 g：请检查砝码"));
        // Off band, so no span frame is sent before the take-anyway.
        QCOMPARE(sim.FramesWithCode(cmdCalibrateSpan), 0);
        x.Click("btnTakeAnyway");
        // After the span the run checks the empty platform, still on the span page.
        QVERIFY2(IdleUntil([&] { return x.Proc()->Step() == TProcedureStep::EmptyCheck; }, 20000), qPrintable(x.Where()));
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageSpan));
        QVERIFY(x.Proc()->Record().Span.bTakenAnyway);
        // Emptied, the platform no longer reads zero against the zero taken with 1000 g on, and
        // the check stops the run with the retry instruction.
        sim.Command(QStringLiteral("load 0"));
        QVERIFY2(IdleUntil([&] { return x.Proc()->Stopped(); }, 20000), qPrintable(x.Where()));
        QVERIFY2(Text(x, "lblRunStatus").contains(shown), qPrintable(Text(x, "lblRunStatus")));
        QVERIFY(!x.Proc()->Record().EmptyAfterSpan.bPass);
        // Retry starts again from zero.
        x.Click("btnRetry");
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageZero));
        // The module keeps the span taken on the wrong zero: the test
        // weight now reads high, and the operator, who knows why, takes it.
        QVERIFY2(drive(at(TProcedureStep::SpanLoad)), qPrintable(x.Where()));
        sim.Command(QStringLiteral("load 10000"));
        QVERIFY2(guarded(TGuardKind::SpanOffBand), qPrintable(x.Where()));
        x.Click("btnTakeAnyway");
    } else if (mistake == QLatin1String("point")) {
        // Row 1 of the plan expects 100 g; 1100 g is put on instead.
        QVERIFY2(drive(at(TProcedureStep::Verification, 1)), qPrintable(x.Where()));
        sim.Command(QStringLiteral("load 1100"));
        if (manual)
            QVERIFY(PressAt(x, 1100));
        QVERIFY2(guarded(TGuardKind::PointFar), qPrintable(x.Where()));
        QCOMPARE(Text(x, "lblInstruction"), shown);
        QVERIFY(held());
        // Only row 0 has been captured while the guard holds.
        QCOMPARE(x.Proc()->Record().Rows.size(), std::size_t(1));
        x.Click("btnTakeAnyway");
        // Take anyway appends the row at once, marked taken anyway and failed.
        QCOMPARE(x.Proc()->Record().Rows.size(), std::size_t(2));
        const TVerificationRow taken = x.Proc()->Record().Rows.back();
        QVERIFY(taken.bTakenAnyway && !taken.bPass);
        QCOMPARE(taken.Indication, 1100);
        // The captured line may already be off screen if the page moved on, so its text is read
        // from the verification page directly.
        QVERIFY(x.Get<QLabel>("lblCaptured")->isVisible() || x.W->CurrentPage() != TfrmWizard::PageVerification);
        QCOMPARE(Child<QLabel>(*x.W->page(TfrmWizard::PageVerification), "lblCaptured")->text(),
                 QStringLiteral("已记录 100 g：示值 1100 g，误差 +1000 g，不合格"));
        // Before the verdict: the row again from the result page.
        QVERIFY2(drive(at(TProcedureStep::Review)), qPrintable(x.Where()));
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
        // At review the verdict is still pending.
        QCOMPARE(Text(x, "lblVerdict"), QStringLiteral("待确认"));
        auto* table = x.Get<QTableWidget>("tblRows");
        // One table line per plan row, before the retake.
        QCOMPARE(table->rowCount(), int(x.Proc()->Setup().Plan.Size()));
        // Selects the row taken anyway, plan row 1, for a retake.
        table->selectRow(1);
        x.Click("btnRetake");
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageVerification));
        QVERIFY(x.Proc()->Retaking());
        QCOMPARE(x.Proc()->RowIndex(), std::size_t(1));
        QVERIFY2(drive(at(TProcedureStep::Review)), qPrintable(x.Where()));
        // The retake adds a line rather than replacing one: plan size plus one.
        QCOMPARE(x.Get<QTableWidget>("tblRows")->rowCount(), int(x.Proc()->Setup().Plan.Size()) + 1);
    } else if (mistake == QLatin1String("overload")) {
        // Row 5 of the plan is the 15000 g row; 16000 g is put on instead.
        QVERIFY2(drive(at(TProcedureStep::Verification, 5)), qPrintable(x.Where()));
        sim.Command(QStringLiteral("load 16000"));
        bool bReason = false;  // why it has not taken the row, while it has not
        if (manual) {
            // By hand, the press waits until the module reports the overload status 'O' at 16000
            // g.
            QVERIFY(IdleUntil([&] {
                const auto& latest = x.Proc()->LatestReading();
                return latest && latest->Status == u'O' && latest->Weight == 16000;
            }));
            // The reason may already show before the press.
            bReason = Text(x, "lblRunStatus").contains(QStringLiteral("超载"));
            x.Click("btnCapture");
        }
        // Polled until the sixth row is recorded, rows 0 to 5; each poll also looks for the
        // overload reason.
        QVERIFY2(IdleUntil(
                     [&] {
                         bReason = bReason || Text(x, "lblRunStatus").contains(QStringLiteral("超载"));
                         return x.Proc()->Record().Rows.size() == 6;
                     },
                     20000),
                 qPrintable(x.Where()));
        QVERIFY(bReason);
        const TVerificationRow& row = x.Proc()->Record().Rows.back();
        // The row is kept, flagged overloaded and failed.
        QVERIFY(row.bOverload && !row.bPass);
        QCOMPARE(Child<QLabel>(*x.W->page(TfrmWizard::PageVerification), "lblCaptured")->text(),
                 QStringLiteral("已记录 15000 g：超载（读数 16000 g），不合格"));
    } else if (mistake == QLatin1String("abort")) {
        // Abort is asked twice: No first, which leaves the run going and sends no zero frame, then
        // Yes, which ends it at once.
        QVERIFY2(drive(at(TProcedureStep::ZeroEmpty)), qPrintable(x.Where()));
        x.F.Dialogs->bYes = false;
        x.Click("btnAbort");
        QCOMPARE(x.F.Dialogs->Questions, QStringList{shown});
        QCOMPARE(x.F.Dialogs->Parents.last(), x.W);
        QVERIFY(!x.Proc()->Finished());
        QVERIFY(held());
        x.F.Dialogs->bYes = true;
        x.Click("btnAbort");
        QVERIFY(x.Proc()->Finished());
    }
    // Whatever the branch left, the run is driven to its end.
    QVERIFY2(drive([&] { return x.Proc()->Finished(); }), qPrintable(x.Where()));

    const TCalibrationRecord& r = x.Proc()->Record();
    // VerdictKey gives the record's word, the same one stored.
    QCOMPARE(QString::fromLatin1(VerdictKey(r.Verdict)), verdict);
    QCOMPARE(sim.FramesWithCode(cmdCalibrateZero), zeroFrames);
    QCOMPARE(sim.FramesWithCode(cmdCalibrateSpan), spanFrames);
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    // The key mapped to the Chinese word the result page shows.
    const QString word = verdict == QLatin1String("pass")   ? QStringLiteral("合格")
                         : verdict == QLatin1String("fail") ? QStringLiteral("不合格")
                                                            : QStringLiteral("未完成");
    QCOMPARE(Text(x, "lblVerdict"), word);
    // One word for it in the JSON and in the store.
    QVERIFY(QString::fromStdString(r.CanonicalJson()).contains(QStringLiteral("\"verdict\":\"%1\"").arg(verdict)));
    TRecordPage page;
    page.bWithJson = true;
    // Exactly one record stored, with the same verdict and the same canonical JSON.
    const QList<TFoundRecord> stored = x.Records->Find({}, page);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].Record.Verdict, verdict);
    QCOMPARE(stored[0].Record.CanonicalJson.toStdString(), r.CanonicalJson());
    // No message box during the whole run.
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));

    if (mistake == QLatin1String("span")) {
        // The span finally taken was on the right weight, not through take-anyway.
        QVERIFY(!r.Span.bTakenAnyway);
        QCOMPARE(r.Span.Before, 15000);
    } else if (mistake == QLatin1String("zeroFar")) {
        QVERIFY(!r.Zero.bTakenAnyway);
        // Zero finally taken on the empty platform, within one division.
        QVERIFY(std::abs(r.Zero.Before) <= 5);
    } else if (mistake == QLatin1String("zeroLoaded")) {
        // Zero attempts counted across the Retry: two.
        QCOMPARE(r.Zero.Attempts, 2);
        QVERIFY(r.EmptyAfterSpan.bPass);
        // The second span, taken anyway on the high reading, still counts as passed.
        QVERIFY(r.Span.bTakenAnyway && r.Span.bPass);
    } else if (mistake == QLatin1String("point")) {
        // Every capture kept: the one taken anyway marked repeated.
        QCOMPARE(r.Rows.size(), x.Proc()->Setup().Plan.Size() + 1);
        // Both captures of plan row 1, in the order taken.
        std::vector<TVerificationRow> ofRow;
        for (const TVerificationRow& v : r.Rows)
            if (v.PlanRow == 1)
                ofRow.push_back(v);
        QCOMPARE(ofRow.size(), std::size_t(2));
        // The first capture, taken anyway at 1100 g, is marked repeated; the retake, taken
        // normally, passes.
        QVERIFY(ofRow[0].bRepeated && ofRow[0].bTakenAnyway && ofRow[0].Indication == 1100);
        QVERIFY(!ofRow[1].bRepeated && ofRow[1].bPass && !ofRow[1].bTakenAnyway);
    } else if (mistake == QLatin1String("overload")) {
        // The failures label names the overloaded row in the same words.
        QVERIFY2(Text(x, "lblFailures").contains(shown), qPrintable(Text(x, "lblFailures")));
    } else if (mistake == QLatin1String("abort")) {
        // Aborted: the record is incomplete.
        QVERIFY(!r.bComplete);
    }
}

// The wizard a dialog named by its title; every control of the run's
// pages and the result named, whatever it shows.
void TestWizardGuards::controlsNamed()
{
    // Walks the accessible tree of each run page for controls without a name, with every widget
    // first made visible.
    TWizardFixture x;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(x.W);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Dialog);
    // The dialog's accessible name is its window title.
    QCOMPARE(window->text(QAccessible::Name), x.W->windowTitle());
    for (int id : {int(TfrmWizard::PageZero), int(TfrmWizard::PageSpan), int(TfrmWizard::PageVerification),
                   int(TfrmWizard::PageResult)}) {
        QWizardPage* page = x.W->page(id);
        // Hidden controls too: each may show during a run.
        for (QWidget* w : page->findChildren<QWidget*>())
            w->setVisible(true);
        page->setVisible(true);
        QStringList unnamed;
        Unnamed(QAccessible::queryAccessibleInterface(page), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(page->objectName() + QStringLiteral(": ") + unnamed.join(' ')));
    }
    auto* table = Child<QTableWidget>(*x.W, QStringLiteral("tblRows"));
    // Tab key navigation off: Tab leaves the table for the next control instead of moving between
    // cells.
    QVERIFY(!table->tabKeyNavigation());
}

SCALES_TEST_CLASS("wizardguards", TestWizardGuards);

#include "tst_wizardguards.moc"
