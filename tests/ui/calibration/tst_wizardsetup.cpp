// The wizard's first two pages: the operator required, what it remembers
// for the next run, the preset's boxes, the weight set and the standard's
// refusals before any frame goes out, the instrument and the temperatures in
// the record, and Enter that starts a run from the settings page only.
#include "AnsweringModule.h"
#include "EndTemperatureDialog.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "WeightSetDialog.h"
#include "WizardFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace scales;

namespace {

// QVERIFY in this void helper only returns from the helper on failure, so the calling test keeps
// running. The parent folders are made first because the profiles and weights folders do not exist
// yet in a fresh temporary directory, and Truncate replaces anything an earlier row wrote at the
// same path.
void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A set of pieces enough for every whole gram up to about 21 kg.
const QByteArray FullPieces = "10000x1,5000x1,2000x2,1000x1,500x1,200x2,100x1,50x1,20x2,10x1,5x1,2x2,1x1";

// Writes a one-section weight set file named after the id under the weights folder, with a fixed
// certificate. Class, due date and pieces are passed in as raw bytes, so a row can write an
// expired date or a set too sparse for the plan.
void WriteWeightSet(const QTemporaryDir& dir, const QByteArray& id, const QByteArray& cls, const QByteArray& due,
                    const QByteArray& pieces)
{
    WriteText(dir.filePath("quorvane-scales/weights/" + QString::fromUtf8(id) + ".ini"),
              "[WEIGHTSET]\nID=" + id + "\nCLASS=" + cls + "\nCERTIFICATE=JL2026-0415\nDUE=" + due + "\nPIECES=" +
                  pieces + "\n");
}

// Returns the first-column text of every row, top to bottom, so a plan table can be compared with
// a list of loads in order.
QStringList Loads(const QTableWidget* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text();
    return texts;
}

// A station with no line: enough for a wizard that is only looked at.
class TNoStation final : public ICalibrationStation {
public:
    // Every override answers with nothing: no acknowledgement, never busy, authorisation refused,
    // no port name, device or line event, listener id 0 and no record store. A wizard built on it
    // can show and fill its pages but never reach a module.
    std::optional<TAckResult> SendAndWait(const CommandFrame&) override { return std::nullopt; }
    bool Busy() const override { return false; }
    bool Authorise() override { return false; }
    QString PortName() const override { return {}; }
    TSerialDevice Adapter() const override { return {}; }
    TLineEvent Line() const override { return {}; }
    std::uint64_t AddReadingListener(TReadingListener) override { return 0; }
    void RemoveReadingListener(std::uint64_t) override {}
    IRecordStore* Records() const override { return nullptr; }
};

}  // namespace

// QtTest runs each private slot as a test. Each `_data` slot fills a table, and the slot of the
// same name without the suffix runs once per row.
class TestWizardSetup : public QObject {
    Q_OBJECT

private slots:
    void operatorRequired_data();
    void operatorRequired();
    void rememberedInNextWizard();
    void savedProfileSaysWhere();
    void presetBoxes_data();
    void presetBoxes();
    void refusedBeforeAnyFrame_data();
    void refusedBeforeAnyFrame();
    void weightSetEdited();
    void recordHoldsInstrumentSetAndTemperatures();
    void enterStartsOnSettingsOnly_data();
    void enterStartsOnSettingsOnly();
};

// The columns hold the operator text, whether Enter is pressed in the serial box (else Next is
// clicked), the page expected afterwards, and whether a message box is expected.
void TestWizardSetup::operatorRequired_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("enterInSerial");  // else the Next button
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("message");

    QTest::newRow("empty, Next") << QString() << false << 0 << true;
    // Blanks count as no operator, so they get the same refusal as an empty box.
    QTest::newRow("blanks only, Next") << QStringLiteral("   ") << false << 0 << true;
    // A scanner's Enter: on to the operator box, no box in the way.
    QTest::newRow("empty, Enter in serial") << QString() << true << 0 << false;
    QTest::newRow("typed, Enter in serial") << QStringLiteral("王工") << true << 1 << false;
}

// No row may start a run, whatever page it ends on. Only the Next button with a missing operator
// raises a message.
void TestWizardSetup::operatorRequired()
{
    QFETCH(QString, who);
    QFETCH(bool, enterInSerial);
    QFETCH(int, page);
    QFETCH(bool, message);

    TWizardFixture x;
    x.Edit("edtSerial")->setText(QStringLiteral("SN-0001"));
    x.Edit("edtOperator")->setText(who);
    if (enterInSerial)
        QTest::keyClick(x.Edit("edtSerial"), Qt::Key_Return);
    else
        x.Click("btnModuleNext");
    QCOMPARE(x.W->CurrentPage(), page);
    QVERIFY(!x.Proc());
    QCOMPARE(x.F.Dialogs->Messages.size(), message ? 1 : 0);
    // The one message must name the operator box and be parented on the wizard.
    if (message) {
        QVERIFY2(x.F.Dialogs->Messages[0].contains(QStringLiteral("操作员")), qPrintable(x.F.Dialogs->Messages[0]));
        QCOMPARE(x.F.Dialogs->MessageParents, QList<QWidget*>{x.W});  // centred on the wizard
    }
    // Whenever the wizard stays on the first page, focus must sit in the operator box, after a
    // refusal and after a scanner's Enter alike.
    if (page == 0)
        QCOMPARE(x.W->focusWidget(), x.Edit("edtOperator"));
}

// A profile, operator and weight set chosen in one wizard come back in the
// next one, the profile's own plan and instrument included, over the
// window's defaults.
void TestWizardSetup::rememberedInNextWizard()
{
    TWizardFixture x;
    // The profile's name comes from its file name, spaces included. Its PROFILE section sets the
    // instrument boxes, and its PLAN section sets five loads that end on zero.
    WriteText(x.Dir.filePath("quorvane-scales/profiles/Line 3.ini"),
              "[PROFILE]\nDIVISION=2\nCAPACITY=6000\nFILTER=3\nPROTOCOL=0\nCLASS=III\nTESTWEIGHT=5000\n"
              "MAKER=Quorvane\nTYPE=QS-6\n[PLAN]\nLOADS=0,1000,3000,6000,0\n");
    WriteWeightSet(x.Dir, "WS-01", "M1", "2099-12-31", FullPieces);
    x.Edit("edtSerial")->setText(QStringLiteral("SN-0001"));
    x.Edit("edtOperator")->setText(QStringLiteral("王工"));
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("Line 3"));
    x.Click("btnLoadProfile");
    // Loading the profile happens before Next, so the settings page already shows the profile's
    // plan when the weight set is chosen.
    x.Click("btnModuleNext");
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageSettings));
    auto* sets = x.Get<QComboBox>("cbbWeightSet");
    sets->setCurrentIndex(sets->findText(QStringLiteral("WS-01")));
    x.Click("btnStart");  // no port: refused, but what was chosen is kept
    QVERIFY(!x.Proc());

    // A second wizard on a lineless station, with its own dialog recorder and the same profiles
    // folder, can only know the first wizard's choices through what was written to disk.
    TNoStation station;
    TfrmWizard next(station, std::make_shared<TRecordingDialogs>(), (x.Dir.path() + "/quorvane-scales/profiles").toStdString());
    // These defaults differ from the profile's division, capacity and test weight, so the checks
    // below prove the remembered profile overrides them.
    next.SetDefaults(QStringLiteral("10"), QStringLiteral("30000"), QStringLiteral("15000"));  // as the host does
    QCOMPARE(Child<QLineEdit>(next, "edtOperator")->text(), QStringLiteral("王工"));
    QCOMPARE(Child<QComboBox>(next, "cbbProfile")->currentText(), QStringLiteral("Line 3"));
    QCOMPARE(Child<QLineEdit>(next, "edtMaker")->text(), QStringLiteral("Quorvane"));
    QCOMPARE(Child<QLineEdit>(next, "edtModel")->text(), QStringLiteral("QS-6"));
    QCOMPARE(Child<QLineEdit>(next, "edtDivision")->text(), QStringLiteral("2"));
    QCOMPARE(Child<QLineEdit>(next, "edtCapacity")->text(), QStringLiteral("6000"));
    QCOMPARE(Child<QLineEdit>(next, "edtTestWeight")->text(), QStringLiteral("5000"));
    // The plan comes back in the profile's order, both zero loads included.
    QCOMPARE(Loads(Child<QTableWidget>(next, "tblLoads")), (QStringList{"0", "1000", "3000", "6000", "0"}));
    QCOMPARE(Child<QComboBox>(next, "cbbWeightSet")->currentText(), QStringLiteral("WS-01"));
    // The operator's own "默认计划" still gives the default plan.
    Child<QPushButton>(next, "btnDefaultPlan")->click();
    // This checks only that the default plan differs from the profile's plan, not what the default
    // plan holds.
    QVERIFY(Loads(Child<QTableWidget>(next, "tblLoads")) != (QStringList{"0", "1000", "3000", "6000", "0"}));
    // Its own file, no password line in it.
    const QByteArray memory = ReadAll(x.Dir.filePath("quorvane-scales/wizard.ini"));
    // The memory file is searched in upper case so that a password key in any letter case would
    // fail the check.
    QVERIFY2(memory.contains("Line 3") && !memory.toUpper().contains("PASSWORD"), memory.constData());
}

void TestWizardSetup::savedProfileSaysWhere()
{
    // Saving under a name typed into the combo creates the profile file with the name as its file
    // name, space kept. The status label is then shown and holds the full path.
    TWizardFixture x;
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("Batch 7"));
    x.Click("btnSaveProfile");
    const QString path = x.Dir.filePath("quorvane-scales/profiles/Batch 7.ini");
    QVERIFY(QFileInfo::exists(path));
    const QLabel* status = x.Get<QLabel>("lblProfileStatus");
    QVERIFY(!status->isHidden());
    QVERIFY2(status->text().contains(path), qPrintable(status->text()));
}

void TestWizardSetup::presetBoxes_data()
{
    // Row preset indices 1 and 2 each fill the division and capacity boxes with a pair of values
    // joined by a slash. Index 0 is free entry.
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("capacity");

    QTest::newRow("6/15 kg") << 1 << "2/5" << "6000/15000";
    QTest::newRow("15/30 kg") << 2 << "5/10" << "15000/30000";
}

void TestWizardSetup::presetBoxes()
{
    QFETCH(int, preset);
    QFETCH(QString, division);
    QFETCH(QString, capacity);

    TWizardFixture x;
    // Values that match neither preset are typed first, so returning to index 0 can prove they
    // were kept.
    x.FillIn("7", "7000", "5000");
    auto* presets = x.Get<QComboBox>("cbbPreset");
    presets->setCurrentIndex(preset);
    QCOMPARE(x.Edit("edtDivision")->text(), division);
    QCOMPARE(x.Edit("edtCapacity")->text(), capacity);
    // While a preset is chosen its values cannot be edited.
    QVERIFY(!x.Edit("edtDivision")->isEnabled());
    // With presets 1 and 2, 3 − preset picks the other one: 1 gives 2 and 2 gives 1.
    presets->setCurrentIndex(3 - preset);  // the other preset: its own values
    QVERIFY(x.Edit("edtDivision")->text() != division);
    presets->setCurrentIndex(0);  // what was typed comes back
    QCOMPARE(x.Edit("edtDivision")->text(), QStringLiteral("7"));
    QCOMPARE(x.Edit("edtCapacity")->text(), QStringLiteral("7000"));
    QVERIFY(x.Edit("edtDivision")->isEnabled());
}

void TestWizardSetup::refusedBeforeAnyFrame_data()
{
    // Every row must end in exactly one refusal on the settings page with no frame written. The
    // row name says which check refuses.
    QTest::addColumn<QString>("e");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("cls");       // the accuracy class
    // The three fields are split on single spaces at the top of the test, so a pieces list must
    // never contain a space.
    QTest::addColumn<QByteArray>("set");    // "CLASS DUE PIECES", empty: none chosen
    QTest::addColumn<QString>("capacityAfterPlan");  // typed after the plan was made, or empty
    QTest::addColumn<QStringList>("said");

    const QString full = QString::fromLatin1(FullPieces);
    QTest::newRow("set past its due date")
        << "5" << "15000" << "III" << QByteArray("M1 2020-01-31 " + FullPieces) << QString()
        << QStringList{"WS-01", "2020-01-31", "已过期"};
    // Only 10000 g and 5000 g pieces exist here, so any smaller plan load cannot be made from
    // them. The refusal is expected to name 100 g.
    QTest::newRow("a load the set cannot make")
        << "5" << "15000" << "III" << QByteArray("M1 2099-12-31 10000x1,5000x1") << QString()
        << QStringList{"组不成载荷", "100 g"};
    // e = 1 g at 5000 g: MPE 1.5 g, a third 500 mg; an M2 5 kg weight alone is ±800 mg.
    QTest::newRow("pieces' MPE above a third of the instrument's")
        << "1" << "5000" << "III" << QByteArray("M2 2099-12-31 " + FullPieces) << QString()
        << QStringList{"载荷 5000 g", "三分之一"};
    // With e = 5 g and Max = 15000 g, n = 15000 / 5 = 3000, the value the message is expected to
    // quote.
    QTest::newRow("class IIII, n = 3000: outside Table 3")
        << "5" << "15000" << "IIII" << QByteArray() << QString() << QStringList{"表 3", "3000"};
    // The plan is built from Max 15000 while the settings are filled in. Typing 30000 afterwards
    // leaves the plan short of the new Max.
    QTest::newRow("plan short of Max")
        << "5" << "15000" << "III" << QByteArray() << QStringLiteral("30000") << QStringList{"最大秤量 30000 g"};
}

void TestWizardSetup::refusedBeforeAnyFrame()
{
    QFETCH(QString, e);
    QFETCH(QString, max);
    QFETCH(QString, cls);
    QFETCH(QByteArray, set);
    QFETCH(QString, capacityAfterPlan);
    QFETCH(QStringList, said);

    TWizardFixture x;
    // The answering module records each request it gets, which lets the test check that Start adds
    // none.
    TAnsweringModule module;
    if (!set.isEmpty()) {
        const QList<QByteArray> parts = set.split(' ');
        WriteWeightSet(x.Dir, "WS-01", parts[0], parts[1], parts[2]);
    }
    // The port is opened, so only the checks before sending can stop the run, not a missing line.
    x.OpenPort(module.Path());
    x.FillIn(e, max, max);
    x.Get<QComboBox>("cbbClass")->setCurrentText(cls);
    if (!capacityAfterPlan.isEmpty())
        x.Edit("edtCapacity")->setText(capacityAfterPlan);
    if (!set.isEmpty()) {
        auto* sets = x.Get<QComboBox>("cbbWeightSet");
        sets->setCurrentIndex(sets->findText(QStringLiteral("WS-01")));
        QCOMPARE(sets->currentText(), QStringLiteral("WS-01"));
    }
    // Opening the port may already have sent requests. Only growth after Start counts, and the 100
    // ms idle gives a stray frame time to arrive.
    const auto before = module.Requests.size();
    x.Click("btnStart");
    Idle(100);
    QVERIFY(!x.Proc());
    QCOMPARE(module.Requests.size(), before);
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageSettings));
    // One message box, parented on the wizard, must carry every expected fragment of the row.
    QCOMPARE(x.F.Dialogs->Messages.size(), 1);
    QCOMPARE(x.F.Dialogs->MessageParents, QList<QWidget*>{x.W});
    for (const QString& part : said)
        QVERIFY2(x.F.Dialogs->Messages[0].contains(part), qPrintable(x.F.Dialogs->Messages[0]));
}

// A set made in the wizard's own dialog is saved as its file and chosen.
void TestWizardSetup::weightSetEdited()
{
    // The dialog is modal, so the button click at the end blocks inside its event loop. The
    // zero-delay timer is queued first, so it runs inside that loop and can find the dialog as the
    // active modal widget and fill it in.
    TWizardFixture x;
    x.FillIn("5", "15000", "15000");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TWeightSetDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        Child<QLineEdit>(*dialog, "edtWeightSetId")->setText(QStringLiteral("WS-07"));
        Child<QLineEdit>(*dialog, "edtCertificate")->setText(QStringLiteral("C-1"));
        Child<QDateEdit>(*dialog, "dteDueDate")->setDate(QDate(2030, 6, 30));
        Child<QLineEdit>(*dialog, "edtPieces")->setText(QStringLiteral("7x1"));  // not an R 111 value
        Child<QPushButton>(*dialog, "btnSaveWeightSet")->click();
        // A pieces list the set rejects keeps the dialog open and puts the problem on its own
        // label. Only the second, valid save closes it and lets the click return.
        QVERIFY(dialog->isVisible());  // refused, named on the dialog
        QVERIFY(!Child<QLabel>(*dialog, "lblWeightSetProblem")->text().isEmpty());
        Child<QLineEdit>(*dialog, "edtPieces")->setText(QString::fromLatin1(FullPieces));
        Child<QPushButton>(*dialog, "btnSaveWeightSet")->click();
    });
    x.Click("btnEditWeightSet");
    QCOMPARE(x.Get<QComboBox>("cbbWeightSet")->currentText(), QStringLiteral("WS-07"));
    // Reading the file back shows that certificate and due date reached disk, not just the
    // wizard's combo.
    const TWeightSet saved =
        TWeightSet::Load((x.Dir.path() + "/quorvane-scales/weights").toStdString(), "WS-07");
    QCOMPARE(saved.Certificate, std::string("C-1"));
    QCOMPARE(DateText(saved.DueDate), std::string("2030-06-30"));
    // 12345 g is made from the full set as 10000 + 2000 + 200 + 100 + 20 + 20 + 5.
    QVERIFY(saved.Compose(12345).has_value());
}

void TestWizardSetup::recordHoldsInstrumentSetAndTemperatures()
{
    TWizardFixture x;
    // An empty sim port means the simulator did not come up, and the test stops there.
    TModuleSim sim(SimArgs({}, x.Dir.filePath("module")));
    QVERIFY(!sim.Port.isEmpty());
    WriteWeightSet(x.Dir, "WS-01", "M1", "2099-12-31", FullPieces);
    x.OpenPort(x.Dir.filePath("module"));
    x.F.Window->Unlock();
    x.Edit("edtMaker")->setText(QStringLiteral("Quorvane"));
    x.Edit("edtModel")->setText(QStringLiteral("QS-15"));
    x.FillIn("5", "15000", "15000");
    // A start of "21.5" is stored as tenths of a degree, 215. The end temperature is typed with a
    // decimal comma, "22,3", and must still become 223.
    x.Edit("edtStartTemp")->setText(QStringLiteral("21.5"));
    auto* sets = x.Get<QComboBox>("cbbWeightSet");
    sets->setCurrentIndex(sets->findText(QStringLiteral("WS-01")));
    std::optional<TCalibrationRecord> handed;
    QObject::connect(x.W, &TfrmWizard::RecordFinished, [&](const TCalibrationRecord& r) { handed = r; });
    // The end temperature, asked once the verdict is in.
    bool asked = false;
    QWidget* over = nullptr;
    // The end temperature dialog opens modally at some point while the run is being driven, so a
    // 50 ms timer polls for it. Whenever it finds the dialog up, it answers it and records the
    // dialog's parent.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TEndTemperatureDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            over = dialog->parentWidget();
            Child<QLineEdit>(*dialog, "edtEndTemp")->setText(QStringLiteral("22,3"));
            Child<QPushButton>(*dialog, "btnEndTempOk")->click();
        }
    });
    answer.start(50);
    x.Click("btnStart");
    QVERIFY(x.Proc());
    // On failure the message carries the wizard's position, whether the end temperature was asked,
    // and every message and error shown.
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished() && handed; }),
             qPrintable(x.Where() + QStringLiteral(" asked %1 ").arg(asked) + x.F.Dialogs->Messages.join('|') +
                        x.F.Dialogs->Errors.join('|')));
    QVERIFY(asked);
    QCOMPARE(over, x.W);

    const TCalibrationRecord& r = *handed;  // as kept
    QCOMPARE(r.Maker, std::string("Quorvane"));
    QCOMPARE(r.Model, std::string("QS-15"));
    QCOMPARE(r.StartDeciCelsius, std::optional<std::int32_t>(215));
    QCOMPARE(r.EndDeciCelsius, std::optional<std::int32_t>(223));
    QVERIFY(r.WeightSet);
    QCOMPARE(r.WeightSet->Id, std::string("WS-01"));
    QCOMPARE(r.WeightSet->Class, TWeightClass::M1);
    QCOMPARE(r.WeightSet->Certificate, std::string("JL2026-0415"));
    QCOMPARE(r.WeightSet->DueDate, std::string("2099-12-31"));
    const TWeightSet set = TWeightSet::Load((x.Dir.path() + "/quorvane-scales/weights").toStdString(), "WS-01");
    QVERIFY(!r.Rows.empty());
    // Each row's pieces must be exactly what the saved set composes for its load, and a row has no
    // pieces exactly when its load is zero.
    for (const TVerificationRow& row : r.Rows) {
        QCOMPARE(row.Pieces, *set.Compose(row.Load));
        QCOMPARE(row.Pieces.empty(), row.Load == 0);
    }
    // Turning the record into canonical JSON and back must give an equal record.
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
}

void TestWizardSetup::enterStartsOnSettingsOnly_data()
{
    // The control is looked up by object name. `starts` says whether Enter in it should begin a
    // run.
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("starts");

    QTest::newRow("settings page, filter box") << "edtFilter" << true;
    QTest::newRow("settings page, settle time") << "spnSettleMs" << true;
    QTest::newRow("settings page, weight set box") << "cbbWeightSet" << true;
    QTest::newRow("settings page, start temperature") << "edtStartTemp" << true;
    // The module page's Enter goes on to the settings page, no further.
    QTest::newRow("module page, serial box") << "edtSerial" << false;
    QTest::newRow("module page, operator box") << "edtOperator" << false;
}

void TestWizardSetup::enterStartsOnSettingsOnly()
{
    QFETCH(QString, control);
    QFETCH(bool, starts);

    TWizardFixture x;
    TAnsweringModule module;
    x.OpenPort(module.Path());
    x.FillIn("5", "15000", "15000");
    // The settings are filled in first, then the wizard goes back, so module-page rows test Enter
    // with everything otherwise ready to start.
    if (!starts)
        x.Click("btnSettingsBack");
    // A shortcut only fires when its window is active, so the wizard is made active before the key
    // is pressed.
    QApplication::setActiveWindow(x.W);  // a shortcut needs its window active, as the operator's is
    QTest::keyClick(x.Get<QWidget>(control.toLatin1().constData()), Qt::Key_Return);
    QCOMPARE(bool(x.Proc()), starts);
    if (!starts)
        QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageSettings));
    else
        QVERIFY(IdleUntil([&] { return !module.Requests.isEmpty(); }));
    // No message box may appear in any row, whether Enter started a run or only changed page.
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
}

SCALES_TEST_CLASS("wizardsetup", TestWizardSetup);

#include "tst_wizardsetup.moc"
