// The calibration wizard end to end: the window and its wizard against
// module-sim (or a scripted module), driven by the wizard's own controls.
#include "AnsweringModule.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "PdfText.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace scales;

class TestWizard : public QObject {
    Q_OBJECT

private slots:
    void opensFromStatusBar();
    void calibratesAndVerifies_data();
    void calibratesAndVerifies();
    void errorWhileApplyingCapacity();
    void windowButtonsWaitForWizardCommand();
    void pulledCablePausesAndResumes();
    void wrongPasswordStopsAtZero();
    void badInput_data();
    void badInput();
};

// The wizard is reached from the main window's status bar, and its window does not exist until
// asked for: Window() is null before the click and set after it.
void TestWizard::opensFromStatusBar()
{
    TWindowFixture f;
    f.Create();
    QVERIFY(f.Button("btnWizard"));
    QVERIFY(f.Button("btnTrend"));
    // Ctrl+K is bound to the window's actWizard action, a keyboard route to the same wizard.
    QCOMPARE(f.Window->findChild<QAction*>("actWizard")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QVERIFY(!f.Window->Wizard().Window());
    f.Button("btnWizard")->click();
    QVERIFY(f.Window->Wizard().Window());
    QVERIFY(f.Window->Wizard().Window()->isVisible());
    // Shown without modality, so the main window stays usable while the wizard is open.
    QVERIFY(!f.Window->Wizard().Window()->isModal());
}

void TestWizard::calibratesAndVerifies_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("testWeight");
    QTest::addColumn<QList<qint64>>("failing");  // loads of the failed rows
    QTest::addColumn<bool>("optional");          // repeatability and eccentricity switched on

    // 15000 g would read 15570 g, above Max + 9 e: the module shows "O" and
    // the span cannot be taken there, as with a real one.
    QTest::newRow("span 1.8 %, zero 300 g: calibrated, passes")
        << QStringList{"--span-error", "1.8", "--zero-error", "300"} << "pass" << "10000" << QList<qint64>{} << false;
    // 0.06 % of the 15000 g Max; the test body still requires the rows at 0, 100 and 15000 g to
    // pass, so the failures expected are only the listed middle loads, each named once however
    // many rows it has.
    QTest::newRow("non-linearity 0.06 %: fails between 0 and Max")
        << QStringList{"--nonlinearity", "0.06"} << "fail" << "15000" << QList<qint64>{2500, 7500, 10000} << false;
    // 10 g too much at 5000 g, where ±5 g are allowed.
    QTest::newRow("corner 3 reads 0.2 % high: fails there, repeatability passes")
        << QStringList{"--corner-error", "0,0,0.2,0"} << "fail" << "15000" << QList<qint64>{5000} << true;
}

// Runs one whole calibration against module-sim with the row's faults, then checks the record
// three ways: as handed out by RecordFinished, as the result page shows it, and as written to JSON
// and PDF and read back.
void TestWizard::calibratesAndVerifies()
{
    QFETCH(QStringList, options);
    QFETCH(QString, verdict);
    QFETCH(QString, testWeight);
    QFETCH(QList<qint64>, failing);
    QFETCH(bool, optional);

    TWizardFixture x;
    // The simulator serves its port at a path in the fixture's folder; an empty Port means it did
    // not start, and nothing after can run.
    TModuleSim sim(SimArgs(options, x.Dir.filePath("module")));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(x.Dir.filePath("module"));
    x.F.Window->Unlock();
    // Division 5 g and Max 15000 g throughout; only the test weight varies by row.
    x.FillIn("5", "15000", testWeight);
    if (optional) {
        // Clicking each box turns it on: the counts checked below expect no repeat or corner rows
        // when optional is false.
        x.Click("chkRepeatability");
        x.Click("chkEccentricity");
    }
    std::optional<TCalibrationRecord> handed;
    // Connected before Start so the emission at the end of the run cannot be missed; handed keeps
    // a copy to compare with the procedure's own record.
    QObject::connect(x.W, &TfrmWizard::RecordFinished, [&](const TCalibrationRecord& r) { handed = r; });
    x.Click("btnStart");
    QVERIFY(x.Proc());
    // Drive plays the simulator until the predicate holds; on a timeout Where() names the step the
    // run stood at.
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished(); }), qPrintable(x.Where()));
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    Shot(x.W, verdict == QLatin1String("pass") ? "result" : "result-fail");

    const TCalibrationRecord& r = x.Proc()->Record();
    QVERIFY(handed);
    QCOMPARE(*handed, r);
    QVERIFY(r.bComplete);
    QCOMPARE(QString::fromLatin1(VerdictName(r.Verdict)), verdict);
    QVERIFY(r.Zero.bPass);
    QVERIFY(r.Span.bPass);
    QList<qint64> failed;
    for (const TVerificationRow& row : r.Rows) {
        // A load can occur in more than one row (repeats, corners), so each failing load is listed
        // once; sorting then lets the list compare with the ascending expected one.
        if (!row.bPass && !failed.contains(row.Load))
            failed << row.Load;
        // Whatever the fault, the empty platform, the 100 g row and Max must still pass.
        if (row.Load == 0 || row.Load == 100 || row.Load == 15000)
            QVERIFY2(row.bPass, qPrintable(QString::number(row.Load)));
    }
    std::sort(failed.begin(), failed.end());
    QCOMPARE(failed, failing);
    // Counts the record's rows of one kind, for the optional sections below.
    const auto rowsOf = [&](TRowKind kind) {
        return int(std::count_if(r.Rows.begin(), r.Rows.end(), [kind](const TVerificationRow& v) { return v.Kind == kind; }));
    };
    QCOMPARE(rowsOf(TRowKind::Repeat), optional ? TTestPlan::RepeatCount : 0);
    QCOMPARE(rowsOf(TRowKind::Corner), optional ? TTestPlan::EccentricityCount : 0);
    QCOMPARE(r.Repeatability.has_value(), optional);
    if (optional) {
        QVERIFY(r.Repeatability->bPass);
        QList<int> positions;  // the centre, then each corner
        for (const TVerificationRow& row : r.Rows)
            if (row.Kind == TRowKind::Corner) {
                // Corner 3 carries the 0.2 % error of the row's options; the centre and the other
                // three corners pass.
                QCOMPARE(row.bPass, row.Corner != 3);
                positions << row.Corner;
            }
        // Order of capture: position 0 first, then corners 1 to 4.
        QCOMPARE(positions, (QList<int>{0, 1, 2, 3, 4}));
    }
    // The result table has one line per record row, repeats and corners included.
    QCOMPARE(x.Get<QTableWidget>("tblRows")->rowCount(), int(r.Rows.size()));

    // The report and the record, written and read back.
    const QString pdf = x.Dir.filePath("report.pdf");
    const QString json = x.Dir.filePath("record.json");
    // The path set just before each click is where that save goes; the reads below open these same
    // files.
    x.F.Dialogs->SavePath = pdf;
    x.Click("btnSaveReport");
    x.F.Dialogs->SavePath = json;
    x.Click("btnSaveRecord");
    // Neither save raised a message.
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    // Round trip: the JSON written parses back into a record equal to the one in memory.
    const TCalibrationRecord back = TCalibrationRecord::FromJson(ReadAll(json).toStdString());
    QCOMPARE(back, r);
    const QString report = PdfText(pdf);
    QVERIFY(!report.isEmpty());
    QVERIFY2(report.contains(QString::fromStdString(r.Id)), qPrintable(report));
    // The verdict in the operator's words, after its heading.
    const QString squeezed = Squeezed(report);
    // Matched on the squeezed text, so the heading and its word are found together whatever
    // spacing the extracted text puts between them.
    QVERIFY2(squeezed.contains(verdict == QLatin1String("pass") ? QStringLiteral("结论合格") : QStringLiteral("结论不合格")),
             qPrintable(report));
    // A long digest may wrap at the page's edge.
    QVERIFY(Squeezed(report).contains(QString::fromStdString(back.Sha256())));
}

// "ER" to the capacity: the run stops there naming it; a retry goes on.
void TestWizard::errorWhileApplyingCapacity()
{
    // The scripted module answers "OK" to every frame except the first carrying the set-capacity
    // code, which gets "ER".
    TWizardFixture x;
    TAnsweringModule module;
    int capacityFrames = 0;
    module.Answer = [&](const QByteArray& request) {
        // Byte 1 of a request is read as the command code; the size check keeps shorter requests
        // from being indexed past their end.
        if (request.size() > 1 && std::uint8_t(request[1]) == cmdSetCapacity && ++capacityFrames == 1)
            return QByteArray("ER");
        return QByteArray("OK");
    };
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }));
    // The run stops within the settings step rather than moving on to zero.
    QCOMPARE(x.Proc()->Step(), TProcedureStep::Settings);
    // The status names the failed setting, 最大秤量 being the capacity.
    QVERIFY(x.Get<QLabel>("lblRunStatus")->text().contains(QStringLiteral("最大秤量")));
    QVERIFY(x.Get<QPushButton>("btnRetry")->isVisible());
    x.Click("btnRetry");
    // Retry sends the capacity again; this time it gets "OK", so the run reaches the
    // empty-platform zero step.
    QVERIFY(IdleUntil([&] { return x.Proc()->Step() == TProcedureStep::ZeroEmpty; }));
    QVERIFY(!x.Proc()->Stopped());
    // Two capacity frames: the refused one and the retry.
    QCOMPARE(capacityFrames, 2);
    const auto& settings = x.Proc()->Record().Settings;
    // Settings keeps every attempt in order: five entries, with the refused capacity at index 1
    // and its retry at index 2, so one setting goes before capacity and two after it.
    QCOMPARE(settings.size(), std::size_t(5));
    QCOMPARE(settings[1].Result, TAckResult::Error);
    QCOMPARE(settings[2].Command, TCalibrationCommand::SetCapacity);
    QCOMPARE(settings[2].Result, TAckResult::Ok);
}

// While the wizard's command waits (here for an answer that never comes),
// the window's command buttons send nothing.
void TestWizard::windowButtonsWaitForWizardCommand()
{
    // The module never answers set-capacity; while the wizard waits on it, Tare and Zero are
    // pressed in the main window, and neither may reach the module.
    TWizardFixture x;
    TAnsweringModule module;
    bool pressed = false;
    module.Answer = [&](const QByteArray& request) {
        if (request.size() > 1 && std::uint8_t(request[1]) == cmdSetCapacity) {
            // Fires 100 ms after the unanswered request, while the wizard is still waiting for its
            // answer.
            QTimer::singleShot(100, [&] {
                x.F.Button("btnTare")->click();
                x.F.Button("btnZero")->click();
                pressed = true;
            });
            // An empty answer sends nothing back, leaving the command to time out.
            return QByteArray();
        }
        return QByteArray("OK");
    };
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // Up to 10 s for the wait to end in a stop; its setting is logged as NoAnswer.
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }, 10000));
    QVERIFY(pressed);
    QCOMPARE(x.Proc()->Record().Settings.back().Result, TAckResult::NoAnswer);
    // Every request the module received is checked for the tare and zero codes.
    for (const QByteArray& request : module.Requests)
        QVERIFY(request.size() < 2 || (std::uint8_t(request[1]) != cmdTare && std::uint8_t(request[1]) != cmdZero));
}

// Drops the simulated cable mid-verification, checks the pause is shown both in the wizard and in
// the main window's status bar, then plugs it back and expects the run to finish with a pass.
void TestWizard::pulledCablePausesAndResumes()
{
    TWizardFixture x;
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // Row index 3, partway through the verification rows.
    QVERIFY(x.Drive(sim, [&] { return x.Proc()->Step() == TProcedureStep::Verification && x.Proc()->RowIndex() == 3; }));
    sim.Command(QStringLiteral("drop"));
    QVERIFY(IdleUntil([&] { return x.Proc()->Paused(); }, 10000));
    const QString status = x.Get<QLabel>("lblRunStatus")->text();
    QVERIFY(!status.isEmpty());
    // The line's own text, as the window's status bar shows it.
    bool shown = false;
    // Any status-bar label carrying the same text counts.
    for (const QLabel* label : x.F.Window->findChild<QStatusBar*>()->findChildren<QLabel*>())
        shown = shown || label->text() == status;
    QVERIFY2(shown, qPrintable(status));
    sim.Command(QStringLiteral("plug"));
    // Up to 15 s for the link to come back and the pause to lift.
    QVERIFY(IdleUntil([&] { return !x.Proc()->Paused(); }, 15000));
    QVERIFY(x.Drive(sim, [&] { return x.Proc()->Finished(); }));
    QVERIFY(x.Proc()->Record().bComplete);
    QCOMPARE(x.Proc()->Record().Verdict, TVerdict::Pass);
}

// The password asked for before the zero command is answered "wrong": the run stops at that step,
// says so, and sends no zero calibration frame.
void TestWizard::wrongPasswordStopsAtZero()
{
    TWizardFixture x;
    TAnsweringModule module;
    x.OpenPort(module.Path());
    x.F.Dialogs->Passwords = {QStringLiteral("wrong")};
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // An empty platform, stable.
    QTimer feed;
    // The timer sends a reading every 20 ms, so the wizard has settled readings with which to
    // reach the zero command.
    QObject::connect(&feed, &QTimer::timeout, [&] { module.Send("WS+000000\r\n"); });
    feed.start(20);
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }, 20000));
    QCOMPARE(x.Proc()->Step(), TProcedureStep::ZeroCommand);
    QVERIFY(x.F.Dialogs->Messages.contains(QStringLiteral("密码错误")));
    // No zero attempt is counted: the password is refused before any attempt.
    QCOMPARE(x.Proc()->Record().Zero.Attempts, 0);
    for (const QByteArray& request : module.Requests)
        QVERIFY(request.size() < 2 || std::uint8_t(request[1]) != cmdCalibrateZero);
}

// The page column is the wizard page the refusal keeps the operator on: 0 for the serial, checked
// on Next, and 1 for settings, checked on Start.
void TestWizard::badInput_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");  // where it is refused

    // Filled with 10000 copies of '7'.
    QTest::newRow("serial 10,000 characters") << "edtSerial" << QString(10000, QLatin1Char('7')) << 0;
    // Split into two literals so the 2 is not read as a further hex digit of \x01.
    QTest::newRow("serial with a control character") << "edtSerial" << QStringLiteral("SN\x01" "2") << 0;
    QTest::newRow("division not a number") << "edtDivision" << QStringLiteral("5g") << 1;
    QTest::newRow("capacity not a number") << "edtCapacity" << QStringLiteral("abc") << 1;
    // Max + 9 e is 15000 + 9 × 5 = 15045 g, so 15046 g is one gram over.
    QTest::newRow("load above Max + 9 e") << "load" << QStringLiteral("15046") << 1;
    // A numeric fraction, refused all the same: a load has to be a whole number of grams.
    QTest::newRow("load not a number") << "load" << QStringLiteral("1.5") << 1;
}

// Puts one bad value into an otherwise valid form and expects one message, the same page, no
// procedure, no frame to the module and the bad text left in place.
void TestWizard::badInput()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, page);

    TWizardFixture x;
    TAnsweringModule module;
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageSettings));
    // Back to the module page, so that Next and then Start each run their checks.
    x.Click("btnSettingsBack");
    // Frames sent before the bad input are not counted against the check below.
    const int before = module.Requests.size();
    // The third row of the loads table, first column.
    if (box == QLatin1String("load"))
        x.Get<QTableWidget>("tblLoads")->item(2, 0)->setText(text);
    else
        x.Edit(box.toLatin1().constData())->setText(text);
    x.Click("btnModuleNext");
    // Settings-page values are only refused when the run is started.
    if (page == 1)
        x.Click("btnStart");
    // A short idle lets any queued message or request arrive before the counts.
    Idle(100);
    QCOMPARE(x.F.Dialogs->Messages.size(), 1);
    QVERIFY(!x.F.Dialogs->Messages[0].isEmpty());
    QCOMPARE(x.W->CurrentPage(), page);
    QVERIFY(!x.Proc());
    QCOMPARE(module.Requests.size(), before);
    // The refused text stays as typed, for the operator to correct.
    if (box == QLatin1String("load"))
        QCOMPARE(x.Get<QTableWidget>("tblLoads")->item(2, 0)->text(), text);
    else
        QCOMPARE(x.Edit(box.toLatin1().constData())->text(), text);
}

SCALES_TEST_CLASS("wizard", TestWizard);

#include "tst_wizard.moc"
