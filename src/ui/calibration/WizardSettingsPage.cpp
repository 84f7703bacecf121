#include "WizardSettingsPage.h"

#include "CalibrationText.h"
#include "CommandTable.h"
#include "TextToInt.h"
#include "WizardControls.h"
#include "WizardPlanTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace scales;

namespace {

// A whole number from a box by the operator's number rule, blanks around
// dropped; or nothing.
std::optional<std::int64_t> Whole(const QLineEdit* edit)
{
    return TryStrToInt(edit->text().trimmed());
}

}  // namespace

TWizardSettingsPage::TWizardSettingsPage(QWidget* parent)
    : QWizardPage(parent),
      lblPreset(Named<QLabel>(this, "lblPreset")),
      cbbPreset(Named<QComboBox>(this, "cbbPreset")),
      lblDivision(Named<QLabel>(this, "lblDivision")),
      edtDivision(Named<QLineEdit>(this, "edtDivision")),
      lblCapacity(Named<QLabel>(this, "lblCapacity")),
      edtCapacity(Named<QLineEdit>(this, "edtCapacity")),
      lblFilter(Named<QLabel>(this, "lblFilter")),
      edtFilter(Named<QLineEdit>(this, "edtFilter")),
      lblProtocol(Named<QLabel>(this, "lblProtocol")),
      edtProtocol(Named<QLineEdit>(this, "edtProtocol")),
      lblTestWeight(Named<QLabel>(this, "lblTestWeight")),
      edtTestWeight(Named<QLineEdit>(this, "edtTestWeight")),
      lblSettleMs(Named<QLabel>(this, "lblSettleMs")),
      spnSettleMs(Named<QSpinBox>(this, "spnSettleMs")),
      tblLoads(new TWizardPlanTable(this)),
      chkRepeatability(Named<QCheckBox>(this, "chkRepeatability")),
      chkEccentricity(Named<QCheckBox>(this, "chkEccentricity")),
      chkChangePoint(Named<QCheckBox>(this, "chkChangePoint")),
      btnDefaultPlan(Named<QPushButton>(this, "btnDefaultPlan")),
      btnSettingsBack(Named<QPushButton>(this, "btnSettingsBack")),
      btnStart(Named<QPushButton>(this, "btnStart"))
{
    setObjectName(QStringLiteral("pageSettings"));
    cbbPreset->addItems({QString(), QStringLiteral("6/15kg 2/5g"), QStringLiteral("15/30kg 5/10g")});
    spnSettleMs->setRange(200, 60000);
    spnSettleMs->setSingleStep(100);
    spnSettleMs->setValue(2000);
    edtDivision->setText(QStringLiteral("10"));
    edtCapacity->setText(QStringLiteral("30000"));
    edtFilter->setText(QStringLiteral("6"));
    edtProtocol->setText(QStringLiteral("0"));
    edtTestWeight->setText(QStringLiteral("15000"));

    auto* form = new QFormLayout;
    form->addRow(lblPreset, cbbPreset);
    form->addRow(lblDivision, edtDivision);
    form->addRow(lblCapacity, edtCapacity);
    form->addRow(lblFilter, edtFilter);
    form->addRow(lblProtocol, edtProtocol);
    form->addRow(lblTestWeight, edtTestWeight);
    form->addRow(lblSettleMs, spnSettleMs);
    auto* switches = new QHBoxLayout;
    switches->addWidget(chkRepeatability);
    switches->addWidget(chkEccentricity);
    switches->addWidget(chkChangePoint);
    switches->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefaultPlan);
    buttons->addStretch(1);
    buttons->addWidget(btnSettingsBack);
    buttons->addWidget(btnStart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(switches);
    layout->addWidget(tblLoads, 1);
    layout->addLayout(buttons);

    for (QLineEdit* e : {edtDivision, edtCapacity, edtFilter, edtProtocol, edtTestWeight})
        connect(e, &QLineEdit::returnPressed, this, &TWizardSettingsPage::StartRequested);
    connect(btnStart, &QPushButton::clicked, this, &TWizardSettingsPage::StartRequested);
    connect(btnSettingsBack, &QPushButton::clicked, this, &TWizardSettingsPage::BackRequested);
    connect(btnDefaultPlan, &QPushButton::clicked, this, &TWizardSettingsPage::DefaultPlanRequested);
    for (QCheckBox* c : {chkRepeatability, chkEccentricity})
        connect(c, &QCheckBox::toggled, this, [this] {
            tblLoads->Switch(chkRepeatability->isChecked(), chkEccentricity->isChecked(), RangeFromBoxes());
        });
    connect(cbbPreset, &QComboBox::currentIndexChanged, this, [this](int index) {
        edtDivision->setEnabled(index == 0);
        edtCapacity->setEnabled(index == 0);
    });
    Retranslate();
}

void TWizardSettingsPage::SetDefaults(const QString& division, const QString& capacity, const QString& testWeight)
{
    edtDivision->setText(division);
    edtCapacity->setText(capacity);
    edtTestWeight->setText(testWeight);
}

void TWizardSettingsPage::ApplyProfile(const TCalibrationProfile& p)
{
    cbbPreset->setCurrentIndex(p.Range.IsPreset() ? p.Range.PresetIndex() + 1 : 0);
    edtDivision->setText(QString::number(p.Range.FirstE()));
    edtCapacity->setText(QString::number(p.Range.Max()));
    edtFilter->setText(QString::number(p.Filter));
    edtProtocol->setText(QString::number(p.Protocol));
    edtTestWeight->setText(QString::number(p.TestWeight));
    chkChangePoint->setChecked(p.bChangePoint);
    FillPlan(p.Plan());
}

void TWizardSettingsPage::FillPlan(const TTestPlan& plan)
{
    const QSignalBlocker repeatability(chkRepeatability);
    const QSignalBlocker eccentricity(chkEccentricity);
    chkRepeatability->setChecked(plan.HasRepeatability());
    chkEccentricity->setChecked(plan.HasEccentricity());
    tblLoads->Fill(plan);
}

std::optional<TScaleRange> TWizardSettingsPage::RangeFromBoxes() const
{
    try {
        const int preset = cbbPreset->currentIndex();
        if (preset > 0)
            return TScaleRange::Preset(preset - 1);
        const auto e = Whole(edtDivision);
        const auto max = Whole(edtCapacity);
        if (!e || !max)
            return std::nullopt;
        return TScaleRange::Single(*e, *max);
    } catch (const ECalibrationError&) {
        return std::nullopt;
    }
}

void TWizardSettingsPage::FillDefaultPlan(TAccuracyClass c)
{
    const std::optional<TScaleRange> range = RangeFromBoxes();
    if (!range)
        return;  // the boxes hold no range yet: the table stays as it is
    try {
        FillPlan(TTestPlan::Default(*range, c, chkRepeatability->isChecked(), chkEccentricity->isChecked()));
    } catch (const ECalibrationError&) {
    }
}

std::optional<TCalibrationSetup> TWizardSettingsPage::Setup(QString& problem)
{
    const auto number = [&problem](const QLineEdit* edit, const QString& name) -> std::optional<std::int64_t> {
        auto value = Whole(edit);
        if (!value)
            problem = tr("%1 不是整数").arg(name);
        return value;
    };
    try {
        TCalibrationSetup setup;
        const int preset = cbbPreset->currentIndex();
        if (preset > 0) {
            setup.Range = TScaleRange::Preset(preset - 1);
        } else {
            const auto e = number(edtDivision, tr("分度值"));
            if (!e)
                return std::nullopt;
            const auto max = number(edtCapacity, tr("最大秤量"));
            if (!max)
                return std::nullopt;
            setup.Range = TScaleRange::Single(*e, *max);
        }
        const auto filter = number(edtFilter, tr("滤波等级"));
        if (!filter)
            return std::nullopt;
        const auto protocol = number(edtProtocol, tr("通信协议"));
        if (!protocol)
            return std::nullopt;
        const auto weight = number(edtTestWeight, tr("砝码重量"));
        if (!weight)
            return std::nullopt;
        // The ranges of the one command table, with the window's words.
        for (const auto& [command, value] : {std::pair{TModuleCommand::SetFilter, *filter},
                                             std::pair{TModuleCommand::SetProtocol, *protocol}}) {
            const TCommandSpec& spec = CommandSpec(command);
            if (const char* refusal = RefusalText(spec, CheckValue(spec, value))) {
                problem = QCoreApplication::translate(CommandTextContext, refusal);
                return std::nullopt;
            }
        }
        setup.Filter = static_cast<std::int32_t>(*filter);
        setup.Protocol = static_cast<std::int32_t>(*protocol);
        setup.TestWeight = *weight;
        std::optional<TTestPlan> plan = tblLoads->Plan(setup.Range, problem);
        if (!plan)
            return std::nullopt;
        setup.Plan = std::move(*plan);
        setup.SettleWindow = std::chrono::milliseconds(spnSettleMs->value());
        setup.bChangePoint = chkChangePoint->isChecked();
        return setup;
    } catch (const ECalibrationError& e) {
        problem = CalibrationText(e.Message());
        return std::nullopt;
    }
}

void TWizardSettingsPage::FocusStart() { btnStart->setFocus(); }

void TWizardSettingsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardSettingsPage::Retranslate()
{
    lblPreset->setText(tr("分度值与最大秤量"));
    lblDivision->setText(tr("分度值 (g)"));
    lblCapacity->setText(tr("最大秤量 (g)"));
    lblFilter->setText(tr("滤波等级"));
    lblProtocol->setText(tr("通信协议"));
    lblTestWeight->setText(tr("砝码重量 (g)"));
    lblSettleMs->setText(tr("稳定时间 (ms)"));
    cbbPreset->setItemText(0, tr("单一分度值"));
    chkRepeatability->setText(tr("重复性测试 (Max/2 三次)"));
    chkEccentricity->setText(tr("偏载测试 (Max/3 四角)"));
    chkChangePoint->setText(tr("化整前误差（换点法）"));
    btnDefaultPlan->setText(tr("默认计划"));
    btnSettingsBack->setText(tr("上一步"));
    btnStart->setText(tr("开始"));
}
