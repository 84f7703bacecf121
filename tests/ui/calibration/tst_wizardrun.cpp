// The wizard's run among the window's other work, end to end: the window's
// own command wait, the port closed under it, its profiles, and the
// station's records it keeps, a note after the verdict and a records file
// that cannot be written included.
#include "AnsweringModule.h"
#include "CommandFrame.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "PdfText.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace scales;

namespace {

QStringList LoadTexts(const QTableWidget* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text();
    return texts;
}

// Every record of the station, with its JSON checked.
QList<TFoundRecord> AllRecords(IRecordStore& store)
{
    TRecordPage page;
    page.bWithJson = true;
    return store.Find({}, page);
}

}  // namespace

class TestWizardRun : public QObject {
    Q_OBJECT

private slots:
    void windowCommandHoldsWizard_data();
    void windowCommandHoldsWizard();
    void closingPortEndsRun_data();
    void closingPortEndsRun();
    void profileSavedAndLoaded_data();
    void profileSavedAndLoaded();
    void noteAfterVerdict_data();
    void noteAfterVerdict();
    void recordsFileReadOnly();
};

void TestWizardRun::windowCommandHoldsWizard_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answered");  // else its wait runs out

    QTest::newRow("去皮, answered") << "btnTare" << true;
    QTest::newRow("去皮, no answer") << "btnTare" << false;
    QTest::newRow("division value, answered") << "btnEvalue" << true;
}

// The window's command waits for its acknowledgement: the wizard, started
// meanwhile, sends nothing until that wait ends, and then goes on with
// answers of its own.
void TestWizardRun::windowCommandHoldsWizard()
{
    QFETCH(QString, button);
    QFETCH(bool, answered);

    TWizardFixture x;
    TAnsweringModule module;
    bool released = false;
    int early = 0;  // frames after the window's that came while it waited
    module.Answer = [&](const QByteArray&) {
        if (module.Requests.size() == 1)
            return QByteArray();  // the window's command: answered later, or never
        early += released ? 0 : 1;
        return QByteArray("OK");
    };
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    QAbstractButton* command = x.F.Button(button.toLatin1().constData());
    QVERIFY(IdleUntil([&] { return command->isEnabled(); }));
    bool held = false;
    // Runs inside the window's wait.
    QTimer::singleShot(0, x.W, [&] {
        x.Click("btnStart");
        held = IdleUntil([&] { return x.Proc() && x.Proc()->AwaitingAnswer(); });
        Idle(500);  // the wizard tries again several times meanwhile
        if (answered) {
            released = true;
            module.Send("OK");
        }
    });
    command->click();
    released = true;
    QVERIFY(held);
    QCOMPARE(x.F.Dialogs->Messages.contains(QStringLiteral("ERROR!")), !answered);
    QVERIFY2(IdleUntil([&] { return x.Proc()->Step() == TProcedureStep::ZeroEmpty; }), qPrintable(x.Where()));
    QCOMPARE(early, 0);
    const std::uint8_t windowCode = button == QLatin1String("btnTare") ? cmdTare : cmdSetDivision;
    QCOMPARE(std::uint8_t(module.Requests[0][1]), windowCode);
    QCOMPARE(std::uint8_t(module.Requests[1][1]), std::uint8_t(cmdSetDivision));
    // Every setting got its own answer, none the window's.
    const auto& settings = x.Proc()->Record().Settings;
    QCOMPARE(settings.size(), std::size_t(4));
    for (const TSettingApplied& s : settings)
        QCOMPARE(s.Result, TAckResult::Ok);
}

void TestWizardRun::closingPortEndsRun_data()
{
    QTest::addColumn<bool>("usb");  // the port listed as a USB adapter

    QTest::newRow("pseudo-terminal") << false;
    QTest::newRow("USB adapter") << true;
}

// Closing the port mid-verification ends the run: the record incomplete,
// with the rows taken so far, stored as such; a USB adapter's identity in
// the record and the report, none for a pseudo-terminal.
void TestWizardRun::closingPortEndsRun()
{
    QFETCH(bool, usb);

    TWizardFixture x(QStringLiteral("records/records.sqlite"));
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({}, link));
    QVERIFY(!sim.Port.isEmpty());
    if (usb)
        CommThread->SetDeviceSource([link] {
            return std::vector<TSerialDevice>{
                {"ttyUSB0", link, "FT232R USB UART", QStringLiteral("A50285BI"), 0x0403, 0x6001}};
        });
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Step() == TProcedureStep::Verification && x.Proc()->RowIndex() == 2; }),
             qPrintable(x.Where()));
    x.F.Button("btnStartCom")->click();
    QVERIFY(IdleUntil([&] { return x.Proc()->Finished(); }));

    const TCalibrationRecord& r = x.Proc()->Record();
    QVERIFY(!r.bComplete);
    QCOMPARE(r.Verdict, TVerdict::None);
    QCOMPARE(r.Rows.size(), std::size_t(2));
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    QCOMPARE(x.Get<QLabel>("lblVerdict")->text(), QStringLiteral("未完成"));
    QCOMPARE(r.Usb.has_value(), usb);
    if (usb)
        QCOMPARE(*r.Usb, (TUsbIdentity{0x0403, 0x6001, "A50285BI"}));

    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    const QList<TFoundRecord> stored = AllRecords(*x.Records);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].Integrity, TRecordIntegrity::Intact);
    QCOMPARE(stored[0].Record.Verdict, QStringLiteral("incomplete"));
    QCOMPARE(stored[0].Record.CanonicalJson.toStdString(), r.CanonicalJson());

    x.F.Dialogs->SavePath = x.Dir.filePath("report.pdf");
    x.Click("btnSaveReport");
    const QString report = PdfText(x.F.Dialogs->SavePath);
    QVERIFY2(Squeezed(report).contains(QStringLiteral("结论未完成")),
             qPrintable(report));
    QCOMPARE(report.contains(QStringLiteral("A50285BI")), usb);
    QCOMPARE(report.contains(QStringLiteral("0403")), usb);
    QCOMPARE(AllRecords(*x.Records).size(), 1);
}

void TestWizardRun::profileSavedAndLoaded_data()
{
    QTest::addColumn<bool>("repeatability");
    QTest::addColumn<bool>("eccentricity");

    QTest::newRow("both") << true << true;
    QTest::newRow("repeatability") << true << false;
    QTest::newRow("eccentricity") << false << true;
    QTest::newRow("neither") << false << false;
}

// The switches add their rows to the plan table and take them away again,
// the other rows kept as typed; a profile saved keeps them with the other
// fields, and loading it after changes brings every field back.
void TestWizardRun::profileSavedAndLoaded()
{
    QFETCH(bool, repeatability);
    QFETCH(bool, eccentricity);

    TWizardFixture x;
    x.Get<QComboBox>("cbbClass")->setCurrentIndex(1);  // IIII
    x.FillIn("5", "15000", "12000");
    x.Edit("edtFilter")->setText(QStringLiteral("3"));
    x.Edit("edtProtocol")->setText(QStringLiteral("2"));
    auto* table = x.Get<QTableWidget>("tblLoads");
    auto* repeat = x.Get<QCheckBox>("chkRepeatability");
    auto* corner = x.Get<QCheckBox>("chkEccentricity");
    table->item(1, 0)->setText(QStringLiteral("60"));  // the weight at hand
    const QStringList weighing = LoadTexts(table);

    // Each switch on and off again: only its rows come and go.
    for (QCheckBox* box : {repeat, corner}) {
        box->click();
        const bool bRepeat = box == repeat;
        // Eccentricity: the centre, then the four corners.
        const QStringList added = bRepeat ? QStringList(3, QStringLiteral("7500")) : QStringList(5, QStringLiteral("5000"));
        QCOMPARE(LoadTexts(table), weighing + added);
        QCOMPARE(table->item(weighing.size(), 1)->text(), bRepeat ? QStringLiteral("重复性 1/3") : QStringLiteral("偏载 中心"));
        QCOMPARE(table->item(weighing.size() + 1, 1)->text(),
                 bRepeat ? QStringLiteral("重复性 2/3") : QStringLiteral("偏载 第 1 角"));
        box->click();
        QCOMPARE(LoadTexts(table), weighing);
    }
    if (repeatability)
        repeat->click();
    if (eccentricity)
        corner->click();
    QStringList saved = weighing;
    if (repeatability)
        saved << QStringList(3, QStringLiteral("7500"));
    if (eccentricity)
        saved << QStringList(5, QStringLiteral("5000"));
    QCOMPARE(LoadTexts(table), saved);

    x.Click("btnSettingsBack");
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("Batch 2412"));
    x.Click("btnSaveProfile");
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    QVERIFY(QFile::exists(x.Dir.filePath(QStringLiteral("quorvane-scales/profiles/Batch 2412.ini"))));
    QCOMPARE(x.Get<QComboBox>("cbbProfile")->findText(QStringLiteral("Batch 2412")), 0);

    // Everything changed, then the profile loaded back.
    x.Get<QComboBox>("cbbClass")->setCurrentIndex(0);
    x.Edit("edtDivision")->setText(QStringLiteral("10"));
    x.Edit("edtCapacity")->setText(QStringLiteral("30000"));
    x.Edit("edtFilter")->setText(QStringLiteral("6"));
    x.Edit("edtProtocol")->setText(QStringLiteral("0"));
    x.Edit("edtTestWeight")->setText(QStringLiteral("15000"));
    repeat->click();
    corner->click();
    x.Click("btnDefaultPlan");
    QVERIFY(LoadTexts(table) != saved);
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("Batch 2412"));
    x.Click("btnLoadProfile");
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    QCOMPARE(x.Get<QComboBox>("cbbClass")->currentIndex(), 1);
    QCOMPARE(x.Edit("edtDivision")->text(), QStringLiteral("5"));
    QCOMPARE(x.Edit("edtCapacity")->text(), QStringLiteral("15000"));
    QCOMPARE(x.Edit("edtFilter")->text(), QStringLiteral("3"));
    QCOMPARE(x.Edit("edtProtocol")->text(), QStringLiteral("2"));
    QCOMPARE(x.Edit("edtTestWeight")->text(), QStringLiteral("12000"));
    QCOMPARE(repeat->isChecked(), repeatability);
    QCOMPARE(corner->isChecked(), eccentricity);
    QCOMPARE(LoadTexts(table), saved);
}

void TestWizardRun::noteAfterVerdict_data()
{
    QTest::addColumn<QString>("leave");  // how the operator leaves the result

    QTest::newRow("next module") << "btnNewRun";
    QTest::newRow("wizard closed") << "close";
    QTest::newRow("main window closed") << "closeMain";
    QTest::newRow("report saved") << "btnSaveReport";
}

// The record is stored at the verdict; a note typed afterwards goes, when
// the result is left, into one new record that supersedes it. The stored
// original stays as it was.
void TestWizardRun::noteAfterVerdict()
{
    QFETCH(QString, leave);

    TWizardFixture x(QStringLiteral("records.sqlite"));
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished(); }), qPrintable(x.Where()));
    QCOMPARE(x.Proc()->Record().Verdict, TVerdict::Pass);
    const TCalibrationRecord original = x.Proc()->Record();
    QCOMPARE(AllRecords(*x.Records).size(), 1);

    const QString note = QStringLiteral("砝码 M1 已复检");
    x.Edit("edtNote")->setText(note);
    QCOMPARE(AllRecords(*x.Records).size(), 1);  // not yet: the operator may still be typing
    x.F.Dialogs->SavePath = x.Dir.filePath("report.pdf");
    const auto leaveResult = [&] {
        if (leave == QLatin1String("close"))
            x.W->close();
        else if (leave == QLatin1String("closeMain"))
            x.F.Window->close();
        else
            x.Click(leave.toLatin1().constData());
    };
    leaveResult();
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));

    const QList<TFoundRecord> stored = AllRecords(*x.Records);
    QCOMPARE(stored.size(), 2);
    const int first = stored[0].Record.Id == QString::fromStdString(original.Id) ? 0 : 1;
    const TFoundRecord& kept = stored[first];
    const TFoundRecord& correction = stored[1 - first];
    QCOMPARE(kept.Record.Id, QString::fromStdString(original.Id));
    QCOMPARE(kept.Integrity, TRecordIntegrity::Intact);
    QCOMPARE(kept.Record.CanonicalJson.toStdString(), original.CanonicalJson());
    QCOMPARE(correction.Integrity, TRecordIntegrity::Intact);
    QCOMPARE(correction.Record.Supersedes, kept.Record.Id);
    TCalibrationRecord corrected = TCalibrationRecord::FromJson(correction.Record.CanonicalJson.toStdString());
    QCOMPARE(QString::fromStdString(corrected.Note), note);
    QCOMPARE(corrected.Supersedes, original.Id);
    // The same measurements, under its own id.
    QVERIFY(corrected.Id != original.Id);
    corrected.Id = original.Id;
    corrected.Supersedes.clear();
    corrected.Note.clear();
    QCOMPARE(corrected, original);

    if (leave == QLatin1String("btnSaveReport")) {
        // The report names the record that holds its note.
        const QString report = PdfText(x.F.Dialogs->SavePath);
        QVERIFY2(report.contains(correction.Record.Id) && report.contains(note), qPrintable(report));
    }
    if (leave != QLatin1String("btnNewRun")) {
        // Left again with the same note: nothing more to keep.
        x.F.Window->Wizard().Open();
        leaveResult();
        QCOMPARE(AllRecords(*x.Records).size(), 2);
    }
}

// The records file cannot be written (its folder is a file: no user, root
// included, makes it): a clear message, the result stays on screen, and
// once the file can be written the record is stored, once.
void TestWizardRun::recordsFileReadOnly()
{
    TWizardFixture x(QStringLiteral("blocked/records.sqlite"));
    QFile blocker(x.Dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({}, link));
    QVERIFY(!sim.Port.isEmpty());
    x.OpenPort(link);
    x.F.Window->Unlock();
    x.FillIn("5", "15000", "15000");
    x.Click("btnStart");
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished(); }), qPrintable(x.Where()));

    QCOMPARE(x.F.Dialogs->Messages.size(), 1);
    const QString message = x.F.Dialogs->Messages[0];
    QVERIFY2(message.contains(QStringLiteral("只读")) && message.contains(x.Dir.filePath("blocked")), qPrintable(message));
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    QCOMPARE(x.Get<QLabel>("lblVerdict")->text(), QStringLiteral("合格"));
    QCOMPARE(x.Get<QLabel>("lblStoreStatus")->text(), message);
    auto* again = x.Get<QPushButton>("btnStoreRecord");
    QVERIFY(again->isVisible());

    // Going on asks first; No keeps the result.
    x.F.Dialogs->bYes = false;
    x.Click("btnNewRun");
    QCOMPARE(x.F.Dialogs->Questions.size(), 1);
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    QVERIFY(x.Proc());

    QVERIFY(QFile::remove(x.Dir.filePath(QStringLiteral("blocked"))));
    again->click();
    QCOMPARE(x.F.Dialogs->Messages.size(), 1);
    QVERIFY(!again->isVisible());
    QVERIFY(!x.Get<QLabel>("lblStoreStatus")->isVisible());
    x.Click("btnNewRun");
    QCOMPARE(x.F.Dialogs->Questions.size(), 1);
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageModule));
    const QList<TFoundRecord> stored = AllRecords(*x.Records);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].Integrity, TRecordIntegrity::Intact);
    QCOMPARE(stored[0].Record.Verdict, QStringLiteral("pass"));
}

SCALES_TEST_CLASS("wizardrun", TestWizardRun);

#include "tst_wizardrun.moc"
