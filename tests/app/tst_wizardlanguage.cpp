// The calibration wizard with the real English module: opened and part-way
// through a run in the built-in texts, then the module loaded; no page keeps
// a Chinese text, the wizard's messages come in English, and a calibration
// error raised in the report path reads in English in a box.
#include "AnsweringModule.h"
#include "CalibrationText.h"
#include "Child.h"
#include "EventLoop.h"
#include "Exceptions.h"
#include "Fakes.h"
#include "Reinit.h"
#include "ReloadAllForms.h"
#include "Application.h"
#include "TestRunner.h"
#include "UniMain.h"
#include "UniWizard.h"
#include "WizardHost.h"
#include "Report.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace scales;

namespace {

const QString EnglishExe = QStringLiteral(SCALES_LANG_BUILD_DIR "/quorvane-scales");
const QRegularExpression HanCharacter(QStringLiteral("\\p{Han}"));

// Every text the operator may read on w's pages, shown or not, with the
// control it is on: labels, buttons and check boxes, group titles, combo
// box items, placeholders, table headers and cells, the window's title.
QList<std::pair<QString, QString>> Texts(QWidget& w)
{
    QList<std::pair<QString, QString>> out{{w.objectName(), w.windowTitle()}};
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        out.append({b->objectName(), b->text()});
    for (QLabel* l : w.findChildren<QLabel*>())
        out.append({l->objectName(), l->text()});
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        out.append({g->objectName(), g->title()});
    for (QComboBox* c : w.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            out.append({c->objectName(), c->itemText(i)});
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        out.append({e->objectName(), e->placeholderText()});
    for (QTableWidget* t : w.findChildren<QTableWidget*>()) {
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem* header = t->horizontalHeaderItem(c))
                out.append({t->objectName(), header->text()});
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* item = t->item(r, c))
                    out.append({t->objectName(), item->text()});
    }
    return out;
}

QStringList Chinese(QWidget& w)
{
    QStringList found;
    for (const auto& [control, text] : Texts(w))
        if (HanCharacter.match(text).hasMatch())
            found << control + QStringLiteral(": ") + text;
    return found;
}

// A record whose serial number breaks the record's own rules: its JSON, and
// so its report, cannot be made.
TCalibrationRecord Unreportable()
{
    TCalibrationRecord r;
    r.Id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    r.Serial = "SN\x01" "2";
    r.Range = TScaleRange::Single(5, 15000);
    return r;
}

}  // namespace

class TestWizardLanguage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyPageInEnglish();
    void reportErrorInEnglish();

private:
    TErrorLog FErrors;
};

void TestWizardLanguage::init()
{
    FErrors = {};
    FErrors.Install();
}

void TestWizardLanguage::cleanup()
{
    Reinit::FreeLanguageModule();
    SetExceptionHandler({});
    if (CommThread) {
        CommThread->StopComm();
        CommThread.reset();
    }
}

void TestWizardLanguage::everyPageInEnglish()
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    TFormEnv env = TestFormEnv({});
    auto* dialogs = static_cast<TRecordingDialogs*>(env.Dialogs.get());
    TfrmMain w(nullptr, std::move(env));
    w.show();
    w.Unlock();
    w.Wizard().Open();
    TfrmWizard& wizard = *w.Wizard().Window();

    // A run under way in the built-in texts: the plan labelled, a step's
    // title and instruction shown, then ended early into the result.
    TAnsweringModule module;
    Child<QComboBox>(w, "ComboPort")->setEditText(module.Path());
    Child<QAbstractButton>(w, "btnStartCom")->click();
    QVERIFY(IdleUntil([&] { return w.LineView().State() == TLineState::Open; }));
    Child<QLineEdit>(wizard, "edtSerial")->setText(QStringLiteral("SN-0001"));
    Child<QLineEdit>(wizard, "edtOperator")->setText(QStringLiteral("王工"));
    Child<QAbstractButton>(wizard, "btnModuleNext")->click();
    Child<QAbstractButton>(wizard, "chkRepeatability")->click();
    Child<QAbstractButton>(wizard, "chkEccentricity")->click();
    Child<QAbstractButton>(wizard, "btnStart")->click();
    QVERIFY(IdleUntil([&] { return wizard.Procedure()->Step() == TProcedureStep::ZeroEmpty; }));
    QCOMPARE(wizard.CurrentPage(), int(TfrmWizard::PageZero));
    QVERIFY(!Chinese(wizard).isEmpty());
    dialogs->bYes = true;  // "中止" asks first
    Child<QAbstractButton>(*wizard.currentPage(), "btnAbort")->click();
    QCOMPARE(wizard.CurrentPage(), int(TfrmWizard::PageResult));
    QCOMPARE(Child<QLabel>(wizard, "lblVerdict")->text(), QStringLiteral("未完成"));
    QVERIFY2(dialogs->Messages.isEmpty(), qPrintable(dialogs->Messages.join('\n')));

    QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
    Reinit::ReloadAllForms();

    QCOMPARE(wizard.windowTitle(), QStringLiteral("Calibration wizard"));
    const QStringList left = Chinese(wizard);
    QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    QCOMPARE(Child<QLabel>(wizard, "lblVerdict")->text(), QStringLiteral("Incomplete"));

    // The wizard's messages from now on, and its next run's texts.
    Child<QAbstractButton>(wizard, "btnNewRun")->click();
    QCOMPARE(wizard.CurrentPage(), int(TfrmWizard::PageModule));
    Child<QAbstractButton>(wizard, "btnModuleNext")->click();
    Child<QLineEdit>(wizard, "edtSerial")->setText(QStringLiteral("SN-0002"));
    Child<QAbstractButton>(wizard, "btnModuleNext")->click();
    Child<QLineEdit>(wizard, "edtCapacity")->setText(QStringLiteral("lots"));
    Child<QAbstractButton>(wizard, "btnStart")->click();
    QCOMPARE(dialogs->Messages.size(), 2);
    for (const QString& message : dialogs->Messages)
        QVERIFY2(!message.isEmpty() && !HanCharacter.match(message).hasMatch(), qPrintable(message));
    Child<QLineEdit>(wizard, "edtCapacity")->setText(QStringLiteral("30000"));
    Child<QAbstractButton>(wizard, "btnStart")->click();
    QVERIFY(IdleUntil([&] { return wizard.Procedure()->Step() == TProcedureStep::ZeroEmpty; }));
    const QStringList running = Chinese(wizard);
    QVERIFY2(running.isEmpty(), qPrintable(running.join('\n')));

    // And back to the built-in texts.
    Reinit::FreeLanguageModule();
    Reinit::ReloadAllForms();
    QCOMPARE(wizard.windowTitle(), QStringLiteral("校准向导"));
    QCOMPARE(Child<QAbstractButton>(wizard, "btnModuleNext")->text(), QStringLiteral("下一步"));
    QCOMPARE(FErrors.Messages, QStringList());
}

// The report of a record that fails its check throws a calibration error;
// the error box, and every other reading of it, gives it in English.
void TestWizardLanguage::reportErrorInEnglish()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const auto raised = [&]() -> QString {
        Guarded([&] { TReport::SavePdf(Unreportable(), path); });
        return FErrors.Messages.isEmpty() ? QString() : FErrors.Messages.takeLast();
    };
    const QString builtIn = raised();
    QVERIFY2(HanCharacter.match(builtIn).hasMatch(), qPrintable(builtIn));

    QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
    const QString english = raised();
    QVERIFY2(!english.isEmpty() && !HanCharacter.match(english).hasMatch(), qPrintable(english));
    try {
        TReport::SavePdf(Unreportable(), path);
        QFAIL("the report was made");
    } catch (const std::exception& e) {
        QCOMPARE(TApplication::ExceptionMessage(e), english);
        QCOMPARE(ErrorText(e), english);
        // what() keeps the built-in text, for the log.
        QCOMPARE(QString::fromUtf8(e.what()), builtIn);
    }
    QVERIFY(!QFile::exists(path));
}

SCALES_TEST_CLASS("wizardlanguage", TestWizardLanguage);

#include "tst_wizardlanguage.moc"
