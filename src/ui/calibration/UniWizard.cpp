#include "UniWizard.h"

#include "CalibrationProfile.h"
#include "CalibrationTexts.h"
#include "Exceptions.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QShortcut>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

using namespace scales;

namespace {

TCalTime Now() { return std::chrono::system_clock::now(); }


// A whole number from a box, or nothing.
std::optional<std::int64_t> Whole(const QLineEdit* edit)
{
    bool ok = false;
    const qlonglong value = edit->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

}  // namespace

TfrmWizard::TfrmWizard(TWizardPort port, std::shared_ptr<IDialogs> dialogs, std::filesystem::path profiles,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      FPort(std::move(port)),
      FDialogs(std::move(dialogs)),
      FProfiles(std::move(profiles)),
      FStack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("frmWizard"));
    FModule.Build(FStack);
    FSettings.Build(FStack);
    FRun.Build(FStack);
    FResult.Build(FStack);
    FStack->addWidget(FModule.Page);
    FStack->addWidget(FSettings.Page);
    FStack->addWidget(FRun.Page);
    FStack->addWidget(FResult.Page);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FStack);
    resize(640, 520);

    FModule.Station->setText(QSysInfo::machineHostName());
    FSettings.Division->setText(QStringLiteral("10"));
    FSettings.Capacity->setText(QStringLiteral("30000"));
    FSettings.Filter->setText(QStringLiteral("6"));
    FSettings.Protocol->setText(QStringLiteral("0"));
    FSettings.TestWeight->setText(QStringLiteral("15000"));
    FillDefaultPlan();
    RefreshProfiles();

    const auto guard = [this](void (TfrmWizard::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    // A scanner types the number and presses Enter: Enter goes on from every box.
    for (QLineEdit* e : {FModule.Serial, FModule.Operator, FModule.Station})
        connect(e, &QLineEdit::returnPressed, this, guard(&TfrmWizard::ModuleNext));
    connect(FModule.Next, &QPushButton::clicked, this, guard(&TfrmWizard::ModuleNext));
    connect(FModule.LoadProfile, &QPushButton::clicked, this, guard(&TfrmWizard::LoadProfile));
    connect(FModule.SaveProfile, &QPushButton::clicked, this, guard(&TfrmWizard::SaveProfile));
    for (QLineEdit* e : {FSettings.Division, FSettings.Capacity, FSettings.Filter, FSettings.Protocol,
                         FSettings.TestWeight})
        connect(e, &QLineEdit::returnPressed, this, guard(&TfrmWizard::StartRun));
    connect(FSettings.Start, &QPushButton::clicked, this, guard(&TfrmWizard::StartRun));
    connect(FSettings.Back, &QPushButton::clicked, this, [this] { FStack->setCurrentIndex(PageModule); });
    connect(FSettings.DefaultPlan, &QPushButton::clicked, this, guard(&TfrmWizard::FillDefaultPlan));
    for (QCheckBox* c : {FSettings.Repeatability, FSettings.Eccentricity})
        connect(c, &QCheckBox::toggled, this, guard(&TfrmWizard::PlanSwitched));
    connect(FSettings.Preset, &QComboBox::currentIndexChanged, this, [this](int index) {
        FSettings.Division->setEnabled(index == 0);
        FSettings.Capacity->setEnabled(index == 0);
    });

    connect(FRun.AutoAdvance, &QCheckBox::toggled, this, [this](bool on) {
        if (FProc)
            FProc->SetAutoAdvance(on);
        Refresh();
    });
    connect(FRun.Capture, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (!FProc)
                return;
            if (auto why = FProc->Capture(Now()))
                FRun.Status->setText(TCalibrationTexts::Translate(*why));
            Pump();
            Refresh();
        });
    });
    connect(FRun.Retry, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (FProc && FProc->Retry())
                FRun.Status->clear();
            Pump();
            Refresh();
        });
    });
    connect(FRun.Abort, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (FProc && !FProc->Finished())
                FProc->Abort(Now());
            Refresh();
        });
    });
    // Enter goes on: a retry after a stop, else a capture by hand.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), FRun.Page);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        if (FRun.Retry->isVisible())
            FRun.Retry->click();
        else if (FRun.Capture->isEnabled())
            FRun.Capture->click();
    });
    connect(FResult.StoreRecord, &QPushButton::clicked, this, guard(&TfrmWizard::StoreAgain));
    connect(FResult.SaveReport, &QPushButton::clicked, this, guard(&TfrmWizard::SaveReport));
    connect(FResult.SaveRecord, &QPushButton::clicked, this, guard(&TfrmWizard::SaveRecord));
    connect(FResult.NewRun, &QPushButton::clicked, this, guard(&TfrmWizard::NewRun));
    Retranslate();
}

TfrmWizard::~TfrmWizard() = default;

void TfrmWizard::SetDefaults(const QString& division, const QString& capacity, const QString& testWeight)
{
    FSettings.Division->setText(division);
    FSettings.Capacity->setText(capacity);
    FSettings.TestWeight->setText(testWeight);
    FillDefaultPlan();
}

void TfrmWizard::ShowMessage(const QString& text) { FDialogs->ShowMessage(text); }

// ---- module and settings ----

void TfrmWizard::ModuleNext()
{
    TRecordHeader header;
    header.Serial = FModule.Serial->text().toStdString();
    header.Operator = FModule.Operator->text().toStdString();
    header.Station = FModule.Station->text().toStdString();
    if (auto fault = header.Check())
        return ShowMessage(TCalibrationTexts::Translate(*fault));
    if (FModule.Serial->text().trimmed().isEmpty())
        return ShowMessage(tr("请输入序列号"));
    FStack->setCurrentIndex(PageSettings);
    FSettings.Start->setFocus();
}

// The settings page read into a setup; a clear message and nothing when a
// box holds no usable value.
std::optional<TCalibrationSetup> TfrmWizard::ReadSetup()
{
    const auto number = [this](const QLineEdit* edit, const QString& name) -> std::optional<std::int64_t> {
        auto value = Whole(edit);
        if (!value)
            ShowMessage(tr("%1 不是整数").arg(name));
        return value;
    };
    try {
        TCalibrationSetup setup;
        const int preset = FSettings.Preset->currentIndex();
        if (preset > 0) {
            setup.Range = TScaleRange::Preset(preset - 1);
        } else {
            const auto e = number(FSettings.Division, tr("分度值"));
            if (!e)
                return std::nullopt;
            const auto max = number(FSettings.Capacity, tr("最大秤量"));
            if (!max)
                return std::nullopt;
            setup.Range = TScaleRange::Single(*e, *max);
        }
        const auto filter = number(FSettings.Filter, tr("滤波等级"));
        if (!filter)
            return std::nullopt;
        const auto protocol = number(FSettings.Protocol, tr("通信协议"));
        if (!protocol)
            return std::nullopt;
        const auto weight = number(FSettings.TestWeight, tr("砝码重量"));
        if (!weight)
            return std::nullopt;
        if (*filter < 0 || *filter > 9 || *protocol < 0 || *protocol > 16) {
            ShowMessage(tr("滤波等级为 0 到 9，通信协议为 0 到 16"));
            return std::nullopt;
        }
        setup.Filter = static_cast<std::int32_t>(*filter);
        setup.Protocol = static_cast<std::int32_t>(*protocol);
        setup.TestWeight = *weight;
        setup.Class = FModule.Class->currentIndex() == 0 ? TAccuracyClass::III : TAccuracyClass::IIII;
        setup.Kind = FModule.Kind->currentIndex() == 0 ? TVerificationKind::Initial : TVerificationKind::InService;
        std::optional<TTestPlan> plan = PlanFromTable(setup.Range);
        if (!plan)
            return std::nullopt;
        setup.Plan = std::move(*plan);
        setup.SettleWindow = std::chrono::milliseconds(FSettings.SettleMs->value());
        setup.bAutoAdvance = FRun.AutoAdvance->isChecked();
        if (auto fault = setup.Check()) {
            ShowMessage(TCalibrationTexts::Translate(*fault));
            return std::nullopt;
        }
        return setup;
    } catch (const ECalibrationError& e) {
        ShowMessage(TCalibrationTexts::Translate(e.Message()));
        return std::nullopt;
    }
}

void TfrmWizard::RefreshProfiles()
{
    const QString typed = FModule.Profile->currentText();
    FModule.Profile->clear();
    for (const std::string& name : TCalibrationProfile::List(FProfiles))
        FModule.Profile->addItem(QString::fromStdString(name));
    FModule.Profile->setEditText(typed);
}

void TfrmWizard::LoadProfile()
{
    try {
        const TCalibrationProfile p = TCalibrationProfile::Load(FProfiles, FModule.Profile->currentText().toStdString());
        FSettings.Preset->setCurrentIndex(p.Range.IsPreset() ? p.Range.PresetIndex() + 1 : 0);
        FSettings.Division->setText(QString::number(p.Range.FirstE()));
        FSettings.Capacity->setText(QString::number(p.Range.Max()));
        FSettings.Filter->setText(QString::number(p.Filter));
        FSettings.Protocol->setText(QString::number(p.Protocol));
        FSettings.TestWeight->setText(QString::number(p.TestWeight));
        FModule.Class->setCurrentIndex(p.Class == TAccuracyClass::III ? 0 : 1);
        FillPlan(p.Plan());
    } catch (const ECalibrationError& e) {
        ShowMessage(TCalibrationTexts::Translate(e.Message()));
    }
}

void TfrmWizard::SaveProfile()
{
    const std::optional<TCalibrationSetup> setup = ReadSetup();
    if (!setup)
        return;
    TCalibrationProfile p;
    p.Name = FModule.Profile->currentText().toStdString();
    p.Range = setup->Range;
    p.Filter = setup->Filter;
    p.Protocol = setup->Protocol;
    p.Class = setup->Class;
    p.TestWeight = setup->TestWeight;
    p.Loads = setup->Plan.WeighingLoads();
    p.bRepeatability = setup->Plan.HasRepeatability();
    p.bEccentricity = setup->Plan.HasEccentricity();
    try {
        if (auto fault = p.Check())
            return ShowMessage(TCalibrationTexts::Translate(*fault));
        p.Save(FProfiles);
        RefreshProfiles();
    } catch (const ECalibrationError& e) {
        ShowMessage(TCalibrationTexts::Translate(e.Message()));
    }
}
