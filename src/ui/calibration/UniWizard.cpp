#include "UniWizard.h"

#include "CalibrationText.h"
#include "ChangePointDialog.h"
#include "EndTemperatureDialog.h"
#include "Exceptions.h"
#include "LineText.h"
#include "StoredCalibration.h"
#include "WizardCommandPump.h"
#include "WizardControls.h"
#include "WizardMemory.h"
#include "WizardModulePage.h"
#include "WizardProfiles.h"
#include "Report.h"
#include "ReportFolder.h"
#include "WizardResultPage.h"
#include "WizardSettingsPage.h"
#include "WizardSpanPage.h"
#include "WizardVerificationPage.h"
#include "WizardZeroPage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QSysInfo>
#include <QTimer>

using namespace scales;

namespace {

TCalTime Now() { return std::chrono::system_clock::now(); }

// A screen reader meets the wizard as the dialog it is, named by its title.
QAccessibleInterface* WizardAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("TfrmWizard") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

}  // namespace

TfrmWizard::TfrmWizard(ICalibrationStation& station, std::shared_ptr<IDialogs> dialogs, std::filesystem::path profiles,
                       QWidget* parent)
    : QWizard(parent, Qt::Window),
      FStation(station),
      FDialogs(std::move(dialogs)),
      FModule(new TWizardModulePage(this)),
      FSettings(new TWizardSettingsPage(this)),
      FZero(new TWizardZeroPage(this)),
      FSpan(new TWizardSpanPage(this)),
      FVerification(new TWizardVerificationPage(this)),
      FResult(new TWizardResultPage(this)),
      FProfiles(std::move(profiles), *FModule, *FSettings),
      FPump(new TWizardCommandPump(station, [this] { return FProc.get(); }, this)),
      FChangePoint(new TChangePointDialog(station, [this] { return FProc.get(); }, this)),
      FStaleTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmWizard"));
    static const bool bRoleSet = (QAccessible::installFactory(WizardAccessible), true);
    (void)bRoleSet;
    // The pages carry their own buttons; the run, not the operator, turns them.
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::NoDefaultButton | QWizard::NoCancelButton);
    setButtonLayout({});
    setPage(PageModule, FModule);
    setPage(PageSettings, FSettings);
    setPage(PageZero, FZero);
    setPage(PageSpan, FSpan);
    setPage(PageVerification, FVerification);
    setPage(PageResult, FResult);
    resize(640, 520);
    if (IRecordStore* records = FStation.Records())
        FKeeper = TRecordKeeper([records](const TCalibrationRecord& record) {
            return SaveCalibrationRecord(*records, record).toStdString();
        });

    FModule->SetStation(QSysInfo::machineHostName());
    FSettings->FillDefaultPlan(FModule->Class());
    FProfiles.Refresh();

    const auto guard = [this](void (TfrmWizard::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(FModule, &TWizardModulePage::NextRequested, this, guard(&TfrmWizard::ModuleNext));
    connect(FModule, &TWizardModulePage::LoadProfileRequested, this, guard(&TfrmWizard::LoadProfile));
    connect(FModule, &TWizardModulePage::SaveProfileRequested, this, guard(&TfrmWizard::SaveProfile));
    connect(FSettings, &TWizardSettingsPage::StartRequested, this, guard(&TfrmWizard::StartRun));
    connect(FSettings, &TWizardSettingsPage::BackRequested, this, [this] { back(); });
    connect(FSettings, &TWizardSettingsPage::DefaultPlanRequested, this,
            [this] { Guarded([this] { FSettings->FillDefaultPlan(FModule->Class()); }); });
    for (TWizardStepPage* page : StepPages()) {
        connect(page, &TWizardStepPage::AutoAdvanceToggled, this,
                [this](bool bAuto) { Guarded([this, bAuto] { SetAutoAdvance(bAuto); }); });
        connect(page, &TWizardStepPage::CaptureRequested, this, guard(&TfrmWizard::Capture));
        connect(page, &TWizardStepPage::TakeAnywayRequested, this, guard(&TfrmWizard::TakeAnyway));
        connect(page, &TWizardStepPage::RetryRequested, this, guard(&TfrmWizard::Retry));
        connect(page, &TWizardStepPage::AbortRequested, this, guard(&TfrmWizard::Abort));
    }
    connect(FResult, &TWizardResultPage::StoreRequested, this, [this] { Guarded([this] { KeepAndTell(); }); });
    connect(FResult, &TWizardResultPage::SaveReportRequested, this, guard(&TfrmWizard::SaveReport));
    connect(FResult, &TWizardResultPage::SaveRecordRequested, this, guard(&TfrmWizard::SaveRecord));
    connect(FResult, &TWizardResultPage::NewRunRequested, this, guard(&TfrmWizard::NewRun));
    connect(FResult, &TWizardResultPage::RetakeRequested, this,
            [this](int row) { Guarded([this, row] { Retake(row); }); });
    connect(FResult, &TWizardResultPage::ConcludeRequested, this, guard(&TfrmWizard::Conclude));
    FStaleTimer->setSingleShot(true);
    connect(FStaleTimer, &QTimer::timeout, this, [this] { Guarded([this] { Refresh(); }); });
    connect(FPump, &TWizardCommandPump::Answered, this, &TfrmWizard::Refresh);
    connect(FChangePoint, &TChangePointDialog::Measured, this, &TfrmWizard::Refresh);
    connect(FChangePoint, &TChangePointDialog::AbortRequested, this, guard(&TfrmWizard::Abort));
    restart();
    DropButtonRow(*this);
    Retranslate();
}

TfrmWizard::~TfrmWizard() = default;

int TfrmWizard::nextId() const
{
    switch (currentId()) {
    case PageModule:
        return PageSettings;
    case PageResult:
        return -1;
    default:
        return FProc ? PageFor(*FProc) : PageZero;
    }
}

void TfrmWizard::SetDefaults(const QString& division, const QString& capacity, const QString& testWeight)
{
    FSettings->SetDefaults(division, capacity, testWeight);
    FSettings->FillDefaultPlan(FModule->Class());
}

// Over the wizard, not the main window behind it.
void TfrmWizard::ShowMessage(const QString& text) { FDialogs->ShowMessage(this, text); }

// ---- module and settings ----

void TfrmWizard::ModuleNext()
{
    if (currentId() != PageModule)
        return;
    if (const QString problem = FModule->Problem(); !problem.isEmpty())
        return FDialogs->ShowMessage(this, problem);
    TWizardMemory{FModule->Operator(), FModule->ProfileName(), FSettings->WeightSetId()}.Write();
    next();
    FSettings->FocusStart();
}

// The two pages read into a setup; a clear message and nothing when a box
// holds no usable value.
std::optional<TCalibrationSetup> TfrmWizard::ReadSetup()
{
    QString problem;
    std::optional<TCalibrationSetup> setup = FSettings->Setup(problem);
    if (!setup) {
        ShowMessage(problem);
        return std::nullopt;
    }
    setup->Class = FModule->Class();
    setup->Kind = FModule->Kind();
    setup->bAutoAdvance = FZero->AutoAdvance();
    // The verdict waits for the operator: any row may be taken again first.
    setup->bReviewBeforeVerdict = true;
    if (auto fault = setup->Check()) {
        ShowMessage(CalibrationText(*fault));
        return std::nullopt;
    }
    return setup;
}

void TfrmWizard::LoadProfile()
{
    if (const QString problem = FProfiles.Load(); !problem.isEmpty())
        ShowMessage(problem);
}

void TfrmWizard::SaveProfile()
{
    if (const std::optional<TCalibrationSetup> setup = ReadSetup())
        if (const QString problem = FProfiles.Save(*setup); !problem.isEmpty())
            ShowMessage(problem);
}

// ---- the run ----

void TfrmWizard::StartRun()
{
    TWizardMemory{FModule->Operator(), FModule->ProfileName(), FSettings->WeightSetId()}.Write();
    if (FLineState == TLineState::Closed)
        return ShowMessage(tr("请先打开串口"));
    std::optional<TCalibrationSetup> setup = ReadSetup();
    if (!setup)
        return;
    TRecordHeader header;
    header.Serial = FModule->Serial().trimmed().toStdString();
    header.Operator = FModule->Operator().toStdString();
    header.Station = FModule->Station().toStdString();
    header.Maker = FModule->Maker().toStdString();
    header.Model = FModule->Model().toStdString();
    if (QString problem; !FSettings->ReadRun(*setup, header, problem))
        return FDialogs->ShowMessage(this, problem);
    header.ConsoleVersion = QCoreApplication::applicationVersion().toStdString();
    header.Port = FStation.PortName().toStdString();
    // A USB adapter names itself; a pseudo-terminal or a built-in port does not.
    if (const TSerialDevice adapter = FStation.Adapter(); adapter.VendorId != 0)
        header.Usb = TUsbIdentity{adapter.VendorId, adapter.ProductId, adapter.SerialNumber.toStdString()};
    if (auto fault = header.Check())
        return ShowMessage(CalibrationText(*fault));
    FProc = std::make_unique<TCalibrationProcedure>(std::move(*setup));
    FProc->Start(header, Now());
    bHandedOver = false;
    FPump->Reset();
    FKeeper.Clear();
    FRowsSeen = 0;
    for (TWizardStepPage* page : StepPages())
        page->ClearStatus();
    Follow();
    if (bLineLost)
        FProc->LineLost();
    FPump->Pump();
    Refresh();
}

// ---- the result ----

bool TfrmWizard::ApplyNote()
{
    if (auto fault = FProc->SetNote(FResult->Note().toStdString())) {
        ShowMessage(CalibrationText(*fault));
        return false;
    }
    return true;
}

// Keeps the run's record in the station's records as the note now stands.
// Empty when the records hold it (or none are kept in this run), else why
// not; the result stays on screen then, with a control to try again.
QString TfrmWizard::Keep()
{
    if (!FProc || !FProc->Finished())
        return {};
    const QString failure = QString::fromStdString(FKeeper.Keep(FProc->Record()));
    FResult->ShowStoreFailure(failure);
    return failure;
}

// The note applied and the record kept, a failure told; false when there is
// no result or its note is refused.
bool TfrmWizard::KeepAndTell()
{
    if (!FProc || !FProc->Finished() || !ApplyNote())
        return false;
    if (const QString failure = Keep(); !failure.isEmpty())
        ShowMessage(failure);
    return true;
}

// The record the report and the JSON file name: the one kept, or the one
// waiting to be; without records, the procedure's own.
const TCalibrationRecord& TfrmWizard::Shown() const { return FKeeper.Shown(FProc->Record()); }

void TfrmWizard::SaveReport()
{
    if (!KeepAndTell())
        return;
    const QString name = TReport::FileName(QString::fromStdString(Shown().Serial), Shown().StartUtcMs);
    const QString path = FDialogs->SaveFileName(tr("保存报告"), ProposedReportPath(name), tr("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        const QString error = TReport::SavePdf(Shown(), path);
        if (!error.isEmpty())
            ShowMessage(tr("无法保存 %1: %2").arg(path, error));
        else
            RememberReportFolder(path);
    } catch (const ECalibrationError& e) {
        ShowMessage(CalibrationText(e.Message()));
    }
}

void TfrmWizard::SaveRecord()
{
    if (!KeepAndTell())
        return;
    const QString path = FDialogs->SaveFileName(
        tr("保存记录"), QString::fromStdString(Shown().Id) + QStringLiteral(".json"), tr("JSON 文件 (*.json)"));
    if (path.isEmpty())
        return;
    try {
        const QString error = TReport::SaveJson(Shown(), path);
        if (!error.isEmpty())
            ShowMessage(tr("无法保存 %1: %2").arg(path, error));
    } catch (const ECalibrationError& e) {
        ShowMessage(CalibrationText(e.Message()));
    }
}

void TfrmWizard::NewRun()
{
    if (FProc && !FProc->Finished())
        return;
    if (FProc) {
        if (!ApplyNote())
            return;
        // Nothing is dropped unasked: a record the records could not take
        // goes only when the operator says so.
        if (const QString failure = Keep();
            !failure.isEmpty() && !FDialogs->AskYesNoDefaultNo(this, tr("%1\n仍然开始下一台？").arg(failure)))
            return;
    }
    FProc.reset();
    FPump->Reset();
    FKeeper.Clear();
    FResult->Clear();
    FModule->ClearSerial();
    restart();
    FModule->FocusSerial();
}

void TfrmWizard::Retranslate()
{
    setWindowTitle(tr("校准向导"));
    setAccessibleName(windowTitle());
    Refresh();
}

void TfrmWizard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Guarded([this] { Retranslate(); });
    QWizard::changeEvent(event);
}

// Closing only hides: a run goes on, and the window comes back as it was.
// Leaving a result keeps a note typed after the verdict.
void TfrmWizard::closeEvent(QCloseEvent* event)
{
    Guarded([this] {
        if (FProc && FProc->Finished() && ApplyNote())
            if (const QString failure = Keep(); !failure.isEmpty())
                ShowMessage(failure);
    });
    // Not QDialog's: it would reject, and a rejected wizard starts over.
    QWidget::closeEvent(event);
}
