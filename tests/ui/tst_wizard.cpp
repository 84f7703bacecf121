// The calibration wizard end to end: the window and its wizard against
// module-sim (or a scripted module), driven by the wizard's own controls.
#include "AnsweringModule.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "UniWizard.h"
#include "WindowFixture.h"
#include "WizardHost.h"

#include <QAction>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace scales;

namespace {

// One running simulator; its port under a fixed name, so a plug after a
// drop comes back where the window looks.
class TSim {
public:
    TSim(const QStringList& options, const QString& link)
    {
        // Standard error is forwarded to the test's own, so stdout carries only what the simulator
        // prints, and its first line can be read as the port path.
        FProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProc.start(QStringLiteral(MODULE_SIM), QStringList{"--rate", "50", "--link", link} + options);
        // Both waits are capped at 5 s each; if the process does not start or prints nothing in
        // time, Port stays empty, which every caller checks with QVERIFY(!sim.Port.isEmpty())
        // before opening it.
        if (FProc.waitForStarted(5000) && FProc.waitForReadyRead(5000))
            Port = QString::fromLocal8Bit(FProc.readLine().trimmed());
    }
    // Asks the simulator to quit over stdin, closes stdin, and kills the process if it has not
    // exited within 5 s, so a hung simulator does not outlive the test.
    ~TSim()
    {
        FProc.write("quit\n");
        FProc.closeWriteChannel();
        if (!FProc.waitForFinished(5000))
            FProc.kill();
    }
    // Sends one command line, such as "load 2500", "drop" or "plug", and waits up to 2 s for it to
    // be written before the test goes back to idling.
    void Command(const QString& line)
    {
        FProc.write(line.toUtf8() + '\n');
        FProc.waitForBytesWritten(2000);
    }
    QString Port;

private:
    QProcess FProc;
};

// With SCALES_WIZARD_SHOTS set to a folder, the page as wizard-NAME.png
// there (the README's pictures); otherwise nothing.
void Shot(QWidget* wizard, const char* name)
{
    // An unset or empty variable means no picture is taken.
    const QString folder = qEnvironmentVariable("SCALES_WIZARD_SHOTS");
    if (!folder.isEmpty())
        wizard->grab().save(QStringLiteral("%1/wizard-%2.png").arg(folder, QLatin1String(name)));
}

// The window, its wizard open, and the boxes the tests fill.
struct TWizardFixture {
    TWindowFixture F;
    // Serves as XDG_CONFIG_HOME and holds the simulator's link, the saved report and the saved
    // record, all removed with the fixture.
    QTemporaryDir Dir;
    TfrmWizard* W = nullptr;

    // XDG_CONFIG_HOME is set before the window is created, so what the window reads or writes
    // under that location goes to the temporary folder and not the user's.
    TWizardFixture()
    {
        qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
        F.Create();
        F.Window->Wizard().Open();
        W = F.Window->Wizard().Window();
    }
    // Looks a wizard child up by object name; findChild gives null for a missing name or another
    // type, and the callers use the pointer unchecked.
    template <class T = QWidget>
    T* Get(const char* name) const { return W->findChild<T*>(QLatin1String(name)); }
    QLineEdit* Edit(const char* name) const { return Get<QLineEdit>(name); }
    void Click(const char* name) const { Get<QAbstractButton>(name)->click(); }

    void OpenPort(const QString& path)
    {
        F.Combo("ComboPort")->setEditText(path);
        F.Button("btnStartCom")->click();
        IdleUntil([this] { return F.Window->LineView().State() == TLineState::Open; });
    }
    // Module page, then the settings page for e and Max and the default plan.
    void FillIn(const QString& e, const QString& max, const QString& testWeight)
    {
        Edit("edtSerial")->setText(QStringLiteral("SN-0001"));
        Edit("edtOperator")->setText(QStringLiteral("Li"));
        Shot(W, "module");
        // Return in the serial box moves the wizard from the module page to the settings page;
        // badInput checks that FillIn leaves it on PageSettings.
        QTest::keyClick(Edit("edtSerial"), Qt::Key_Return);
        Edit("edtDivision")->setText(e);
        Edit("edtCapacity")->setText(max);
        Edit("edtTestWeight")->setText(testWeight);
        Edit("edtFilter")->setText(QStringLiteral("0"));
        Get<QSpinBox>("spnSettleMs")->setValue(500);
        // The default plan fills the load table that badInput later edits at row 2, column 0.
        Click("btnDefaultPlan");
        Shot(W, "settings");
    }
    // Null until a run is started; badInput relies on it staying null when input is refused.
    const TCalibrationProcedure* Proc() const { return W->Procedure(); }
    // Where a run that did not end stands.
    QString Where() const
    {
        // Used only as failure text: step number, row index, instruction, stop reason, then the
        // latest reading's status and weight, or '-' and 0 before any reading.
        const auto latest = Proc()->LatestReading();
        return QStringLiteral("step %1 row %2: %3 %4; reading %5%6")
            .arg(int(Proc()->Step()))
            .arg(Proc()->RowIndex())
            .arg(QString::fromStdString(Proc()->Instruction().Text()),
                 QString::fromStdString(Proc()->StopReason().Text()))
            .arg(latest ? QChar(latest->Status) : QChar('-'))
            .arg(latest ? latest->Weight : 0);
    }
    // Puts on the platform what the procedure waits for, until done holds.
    bool Drive(TSim& sim, const std::function<bool()>& done, int timeoutMs = 90000)
    {
        // The last load commanded; a "load" command goes out only when the expected load differs,
        // e.g. expected 2500 with placed empty sends "load 2500", and the following passes at 2500
        // send nothing.
        std::optional<std::int64_t> placed;
        // Steps already pictured; insert reports false on a repeat, so each step is saved at most
        // once.
        std::set<int> shot;
        return IdleUntil(
            [&] {
                if (done())
                    return true;
                const auto step = Proc() ? Proc()->Step() : TProcedureStep::NotStarted;
                // Verification is pictured only at row 2; any other step gives no name and no
                // picture.
                const char* name = step == TProcedureStep::ZeroEmpty        ? "zero"
                                   : step == TProcedureStep::SpanLoad       ? "span"
                                   : step == TProcedureStep::Verification && Proc()->RowIndex() == 2 ? "verification"
                                                                                                  : nullptr;
                // The picture waits until the step's progress count passes 3.
                if (name && Proc()->Progress().Count > 3 && shot.insert(int(step)).second)
                    Shot(W, name);
                // With no expected load nothing is sent and placed keeps its value, so the same
                // load after a gap is not sent again.
                const auto expected = Proc() ? Proc()->ExpectedLoad() : std::nullopt;
                if (expected && expected != placed) {
                    sim.Command(QStringLiteral("load %1").arg(*expected));
                    placed = expected;
                }
                // False keeps IdleUntil polling until timeoutMs, 90 s unless given.
                return false;
            },
            timeoutMs);
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, which then goes to FromJson as empty
    // text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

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

// The wizard window does not exist until the status-bar button is clicked, and then it is shown
// non-modal.
void TestWizard::opensFromStatusBar()
{
    TWindowFixture f;
    f.Create();
    QVERIFY(f.Button("btnWizard"));
    QVERIFY(f.Button("btnTrend"));
    QCOMPARE(f.Window->findChild<QAction*>("actWizard")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QVERIFY(!f.Window->Wizard().Window());
    f.Button("btnWizard")->click();
    QVERIFY(f.Window->Wizard().Window());
    QVERIFY(f.Window->Wizard().Window()->isVisible());
    QVERIFY(!f.Window->Wizard().Window()->isModal());
}

void TestWizard::calibratesAndVerifies_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("testWeight");
    QTest::addColumn<QList<qint64>>("failing");  // loads of the failed rows

    // 15000 g would read 15570 g, above Max + 9 e: the module shows "O" and
    // the span cannot be taken there, as with a real one.
    QTest::newRow("span 1.8 %, zero 300 g: calibrated, passes")
        << QStringList{"--span-error", "1.8", "--zero-error", "300"} << "pass" << "10000" << QList<qint64>{};
    QTest::newRow("non-linearity 0.06 %: fails between 0 and Max")
        << QStringList{"--nonlinearity", "0.06"} << "fail" << "15000" << QList<qint64>{2500, 7500, 10000};
}

void TestWizard::calibratesAndVerifies()
{
    QFETCH(QStringList, options);
    QFETCH(QString, verdict);
    QFETCH(QString, testWeight);
    QFETCH(QList<qint64>, failing);

    TWizardFixture x;
    // The link lies in the fixture's folder, and the same path is given to OpenPort.
    TSim sim(options, x.Dir.filePath("module"));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(x.Dir.filePath("module"));
    x.F.Window->Unlock();
    x.FillIn("5", "15000", testWeight);
    std::optional<TCalibrationRecord> handed;
    // Keeps the record the wizard hands out, so it can be compared with the procedure's own
    // record.
    QObject::connect(x.W, &TfrmWizard::RecordFinished, [&](const TCalibrationRecord& r) { handed = r; });
    x.Click("btnStart");
    QVERIFY(x.Proc());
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
    // Collects each failed load once; rows at 0, 100 and 15000 must pass in both data rows.
    for (const TVerificationRow& row : r.Rows) {
        if (!row.bPass && !failed.contains(row.Load))
            failed << row.Load;
        if (row.Load == 0 || row.Load == 100 || row.Load == 15000)
            QVERIFY2(row.bPass, qPrintable(QString::number(row.Load)));
    }
    // Sorted ascending to match the data column, e.g. 2500, 7500, 10000 for the non-linearity
    // case.
    std::sort(failed.begin(), failed.end());
    QCOMPARE(failed, failing);
    // The result table shows one line per verification row of the record.
    QCOMPARE(x.Get<QTableWidget>("tblRows")->rowCount(), int(r.Rows.size()));

    // The report and the record, written and read back.
    const QString pdf = x.Dir.filePath("report.pdf");
    const QString json = x.Dir.filePath("record.json");
    // The fake dialogs answer the next save dialog with SavePath, so it is set again before each
    // save.
    x.F.Dialogs->SavePath = pdf;
    x.Click("btnSaveReport");
    x.F.Dialogs->SavePath = json;
    x.Click("btnSaveRecord");
    // Any message shown while saving becomes the failure text.
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    const TCalibrationRecord back = TCalibrationRecord::FromJson(ReadAll(json).toStdString());
    QCOMPARE(back, r);
    QProcess text;
    // The "-" argument makes pdftotext write the text to stdout.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(report.contains(QString::fromStdString(r.Id)), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("(%1)").arg(verdict)));
    // A long digest may wrap at the page's edge.
    QVERIFY(QString(report).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QString::fromStdString(back.Sha256())));
}

// "ER" to the capacity: the run stops there naming it; a retry goes on.
void TestWizard::errorWhileApplyingCapacity()
{
    TWizardFixture x;
    TAnsweringModule module;
    int capacityFrames = 0;
    // Only the first capacity frame, the one whose command byte at index 1 is cmdSetCapacity, gets
    // "ER"; the retry and all other frames get "OK".
    module.Answer = [&](const QByteArray& request) {
        if (request.size() > 1 && std::uint8_t(request[1]) == cmdSetCapacity && ++capacityFrames == 1)
            return QByteArray("ER");
        return QByteArray("OK");
    };
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // The run stops at the Settings step instead of moving on.
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }));
    QCOMPARE(x.Proc()->Step(), TProcedureStep::Settings);
    QVERIFY(x.Get<QLabel>("lblRunStatus")->text().contains(QStringLiteral("最大秤量")));
    QVERIFY(x.Get<QPushButton>("btnRetry")->isVisible());
    x.Click("btnRetry");
    QVERIFY(IdleUntil([&] { return x.Proc()->Step() == TProcedureStep::ZeroEmpty; }));
    QVERIFY(!x.Proc()->Stopped());
    // One refused frame plus the retry make 2.
    QCOMPARE(capacityFrames, 2);
    // The refused attempt stays in the log at index 1 and the retry is appended at index 2 as
    // SetCapacity with Ok, 5 entries in all.
    const auto& settings = x.Proc()->Record().Settings;
    QCOMPARE(settings.size(), std::size_t(5));
    QCOMPARE(settings[1].Result, TAckResult::Error);
    QCOMPARE(settings[2].Command, TCalibrationCommand::SetCapacity);
    QCOMPARE(settings[2].Result, TAckResult::Ok);
}

// While the wizard's command waits (here for an answer that never comes),
// the window's command buttons send nothing.
void TestWizard::windowButtonsWaitForWizardCommand()
{
    TWizardFixture x;
    TAnsweringModule module;
    bool pressed = false;
    // The capacity frame is left unanswered, and 100 ms later Tare and Zero are clicked on the
    // main window while the wizard still waits.
    module.Answer = [&](const QByteArray& request) {
        if (request.size() > 1 && std::uint8_t(request[1]) == cmdSetCapacity) {
            QTimer::singleShot(100, [&] {
                x.F.Button("btnTare")->click();
                x.F.Button("btnZero")->click();
                pressed = true;
            });
            return QByteArray();
        }
        return QByteArray("OK");
    };
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // Allows 10 s for the unanswered command to end the run.
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }, 10000));
    QVERIFY(pressed);
    // The unanswered capacity command is the last settings entry and is logged as NoAnswer.
    QCOMPARE(x.Proc()->Record().Settings.back().Result, TAckResult::NoAnswer);
    // No frame the module received carries the tare or zero command byte.
    for (const QByteArray& request : module.Requests)
        QVERIFY(request.size() < 2 || (std::uint8_t(request[1]) != cmdTare && std::uint8_t(request[1]) != cmdZero));
}

void TestWizard::pulledCablePausesAndResumes()
{
    TWizardFixture x;
    const QString link = x.Dir.filePath("module");
    TSim sim({}, link);
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // Driving stops at verification row 3, so the cable is pulled mid-verification.
    QVERIFY(x.Drive(sim, [&] { return x.Proc()->Step() == TProcedureStep::Verification && x.Proc()->RowIndex() == 3; }));
    sim.Command(QStringLiteral("drop"));
    QVERIFY(IdleUntil([&] { return x.Proc()->Paused(); }, 10000));
    const QString status = x.Get<QLabel>("lblRunStatus")->text();
    QVERIFY(!status.isEmpty());
    // The line's own text, as the window's status bar shows it.
    bool shown = false;
    // The run status must match some label of the main window's status bar.
    for (const QLabel* label : x.F.Window->findChild<QStatusBar*>()->findChildren<QLabel*>())
        shown = shown || label->text() == status;
    QVERIFY2(shown, qPrintable(status));
    // The simulator's port keeps its fixed name, so the reopened line is found at the same path.
    sim.Command(QStringLiteral("plug"));
    QVERIFY(IdleUntil([&] { return !x.Proc()->Paused(); }, 15000));
    QVERIFY(x.Drive(sim, [&] { return x.Proc()->Finished(); }));
    QVERIFY(x.Proc()->Record().bComplete);
    QCOMPARE(x.Proc()->Record().Verdict, TVerdict::Pass);
}

void TestWizard::wrongPasswordStopsAtZero()
{
    TWizardFixture x;
    TAnsweringModule module;
    x.OpenPort(module.Path());
    // Each password prompt is answered with "wrong".
    x.F.Dialogs->Passwords = {QStringLiteral("wrong")};
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    // An empty platform, stable.
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] { module.Send("WS+000000\r\n"); });
    // Sends a record every 20 ms so the zero step has readings.
    feed.start(20);
    QVERIFY(IdleUntil([&] { return x.Proc()->Stopped(); }, 20000));
    // The run stops at ZeroCommand with no zero attempt logged and no calibrate-zero frame sent.
    QCOMPARE(x.Proc()->Step(), TProcedureStep::ZeroCommand);
    QVERIFY(x.F.Dialogs->Messages.contains(QStringLiteral("密码错误")));
    QCOMPARE(x.Proc()->Record().Zero.Attempts, 0);
    for (const QByteArray& request : module.Requests)
        QVERIFY(request.size() < 2 || std::uint8_t(request[1]) != cmdCalibrateZero);
}

void TestWizard::badInput_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Page 0 is the module page, refused by Next; page 1 is the settings page, refused by Start.
    QTest::addColumn<int>("page");  // where it is refused

    QTest::newRow("serial 10,000 characters") << "edtSerial" << QString(10000, QLatin1Char('7')) << 0;
    QTest::newRow("serial with a control character") << "edtSerial" << QStringLiteral("SN\x01" "2") << 0;
    QTest::newRow("division not a number") << "edtDivision" << QStringLiteral("5g") << 1;
    QTest::newRow("capacity not a number") << "edtCapacity" << QStringLiteral("abc") << 1;
    // With e 5 and Max 15000, Max + 9 e is 15000 + 45 = 15045, so 15046 is one gram over.
    QTest::newRow("load above Max + 9 e") << "load" << QStringLiteral("15046") << 1;
    QTest::newRow("load not a number") << "load" << QStringLiteral("1.5") << 1;
}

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
    // Going back to the module page lets Next check the module page again before Start checks the
    // settings.
    x.Click("btnSettingsBack");
    // Frames sent while opening the port are counted here, so any frame after the refused input
    // would show.
    const int before = module.Requests.size();
    if (box == QLatin1String("load"))
        x.Get<QTableWidget>("tblLoads")->item(2, 0)->setText(text);
    else
        x.Edit(box.toLatin1().constData())->setText(text);
    x.Click("btnModuleNext");
    if (page == 1)
        x.Click("btnStart");
    // Lets any queued work run before the checks.
    Idle(100);
    QCOMPARE(x.F.Dialogs->Messages.size(), 1);
    QVERIFY(!x.F.Dialogs->Messages[0].isEmpty());
    QCOMPARE(x.W->CurrentPage(), page);
    // Refused input creates no procedure, sends no frame and leaves the typed text as it was.
    QVERIFY(!x.Proc());
    QCOMPARE(module.Requests.size(), before);
    if (box == QLatin1String("load"))
        QCOMPARE(x.Get<QTableWidget>("tblLoads")->item(2, 0)->text(), text);
    else
        QCOMPARE(x.Edit(box.toLatin1().constData())->text(), text);
}

SCALES_TEST_CLASS("wizard", TestWizard);

#include "tst_wizard.moc"
