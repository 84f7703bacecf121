/*
 * Turns the settings an operator types on one wizard page into a TCalibrationSetup and header
 * fields for a run. The range comes either from a preset in cbbPreset or from the division and
 * capacity boxes; ShowPreset switches between the two and keeps the typed values for when the
 * operator returns to single. ApplyProfile fills the page from a saved profile, and bKeepPlan then
 * makes the next FillDefaultPlan or SetDefaults leave the profile's plan and values in place.
 * Setup checks each number against its command's range and takes the plan from tblLoads. ReadRun
 * then adds the start temperature and the chosen weight set and gathers every refusal into one
 * problem text.
 */
#include "WizardSettingsPage.h"

#include "CalibrationText.h"
#include "CommandTable.h"
#include "Locations.h"
#include "Temperature.h"
#include "TextToInt.h"
#include "WizardControls.h"
#include "WeightSetDialog.h"
#include "WizardPlanTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

using namespace scales;

namespace {

// A whole number from a box by the operator's number rule, blanks around
// dropped; or nothing.
std::optional<std::int64_t> Whole(const QLineEdit* edit)
{
    return TryStrToInt(edit->text().trimmed());
}

std::string Utf8(const QString& text)
{
    // Builds the std::string from the UTF-8 bytes, for the temperature text and the weight-set ids
    // handed to the library.
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The weight-set folder as a filesystem path, used for listing, loading and the edit dialog.
std::filesystem::path WeightsFolder() { return std::filesystem::path(WeightSetsFolder().toStdString()); }

std::chrono::year_month_day Today()
{
    // Today's local date from Qt as a chrono date, which ReadRun passes to the weight set's
    // refusal checks.
    const QDate d = QDate::currentDate();
    return std::chrono::year_month_day{std::chrono::year(d.year()), std::chrono::month(unsigned(d.month())),
                                       std::chrono::day(unsigned(d.day()))};
}

}  // namespace

// Each control is created with an object name; the settle time is then limited to 200 to 60000 ms
// in steps of 100, starting at 2000, and the boxes get their starting numbers.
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
      lblStartTemp(Named<QLabel>(this, "lblStartTemp")),
      edtStartTemp(Named<QLineEdit>(this, "edtStartTemp")),
      lblWeightSet(Named<QLabel>(this, "lblWeightSet")),
      cbbWeightSet(Named<QComboBox>(this, "cbbWeightSet")),
      btnEditWeightSet(Named<QPushButton>(this, "btnEditWeightSet")),
      btnStart(Named<QPushButton>(this, "btnStart"))
{
    setObjectName(QStringLiteral("pageSettings"));
    // Index 0 is the single-interval entry and presets start at 1, so every use subtracts 1 to get
    // the index for TScaleRange::Preset.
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
    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(cbbWeightSet, 1);
    weightRow->addWidget(btnEditWeightSet);
    form->addRow(lblWeightSet, weightRow);
    form->addRow(lblStartTemp, edtStartTemp);
    // The labels in full, in every language: the fields take the rest.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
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

    // Enter anywhere on this page starts the run; a shortcut of this page
    // only, so no other page's Enter reaches it.
    for (const QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, btnStart, &QPushButton::click);
    }
    // Item 0 is the "no weight set" entry; ListWeightSets refills only from index 1 onward.
    cbbWeightSet->addItem(QString());
    ListWeightSets();
    connect(btnEditWeightSet, &QPushButton::clicked, this, &TWizardSettingsPage::EditWeightSet);
    connect(btnStart, &QPushButton::clicked, this, &TWizardSettingsPage::StartRequested);
    connect(btnSettingsBack, &QPushButton::clicked, this, &TWizardSettingsPage::BackRequested);
    connect(btnDefaultPlan, &QPushButton::clicked, this, &TWizardSettingsPage::DefaultPlanRequested);
    // Toggling repeatability or eccentricity makes the table switch with the range the boxes hold
    // now, which may be none; the change-point box does not affect the table.
    for (QCheckBox* c : {chkRepeatability, chkEccentricity})
        connect(c, &QCheckBox::toggled, this, [this] {
            tblLoads->Switch(chkRepeatability->isChecked(), chkEccentricity->isChecked(), RangeFromBoxes());
        });
    // A change of preset rewrites the division and capacity boxes and locks them.
    connect(cbbPreset, &QComboBox::currentIndexChanged, this, &TWizardSettingsPage::ShowPreset);
    Retranslate();
}

void TWizardSettingsPage::SetDefaults(const QString& division, const QString& capacity, const QString& testWeight)
{
    // When the page was opened with a profile, the profile's values stand: these defaults are
    // ignored, and the next FillDefaultPlan is skipped too.
    if (bProfileAtOpening) {
        bKeepPlan = true;
        return;
    }
    // With a preset showing, the boxes hold the preset's values, so the defaults go into the saved
    // typed values that ShowPreset puts back when single is chosen again.
    if (cbbPreset->currentIndex() > 0) {
        FTypedDivision = division;
        FTypedCapacity = capacity;
    } else {
        edtDivision->setText(division);
        edtCapacity->setText(capacity);
    }
    edtTestWeight->setText(testWeight);
}

// A preset's division values and capacities as a data plate writes them,
// "2/5" and "6000/15000": a technician reads Max 15000 g for the instrument,
// where the first interval's values alone (2 and 6000) would pass for a
// 6 kg scale. The boxes get back what was typed in them once single again.
void TWizardSettingsPage::ShowPreset(int index)
{
    // Index 0, or -1 for a cleared combo, counts as single.
    const bool bSingle = index <= 0;
    // Enabled boxes still hold the operator's own values, so they are saved only when leaving
    // single; moving from one preset to another keeps the saved values.
    if (!bSingle && edtDivision->isEnabled()) {
        FTypedDivision = edtDivision->text();
        FTypedCapacity = edtCapacity->text();
    }
    // Disabled boxes mean a preset was showing, so returning to single restores the typed values.
    if (bSingle && !edtDivision->isEnabled()) {
        edtDivision->setText(FTypedDivision);
        edtCapacity->setText(FTypedCapacity);
    }
    if (!bSingle) {
        QStringList es, maxes;
        const TScaleRange range = TScaleRange::Preset(index - 1);
        for (const TInterval& i : range.Intervals()) {
            es << QString::number(i.E);
            maxes << QString::number(i.Max);
        }
        edtDivision->setText(es.join(QLatin1Char('/')));
        edtCapacity->setText(maxes.join(QLatin1Char('/')));
    }
    edtDivision->setEnabled(bSingle);
    edtCapacity->setEnabled(bSingle);
}

void TWizardSettingsPage::ApplyProfile(const TCalibrationProfile& p, bool bAtOpening)
{
    bProfileAtOpening = bAtOpening;
    bKeepPlan = bAtOpening;  // the wizard's own default plan as it opens comes next
    // Index 0 comes first, so the boxes are enabled and hold the profile's first division and
    // maximum. Selecting a preset afterwards saves those same values as the typed ones and shows
    // the preset.
    cbbPreset->setCurrentIndex(0);
    edtDivision->setText(QString::number(p.Range.FirstE()));
    edtCapacity->setText(QString::number(p.Range.Max()));
    cbbPreset->setCurrentIndex(p.Range.IsPreset() ? p.Range.PresetIndex() + 1 : 0);
    edtFilter->setText(QString::number(p.Filter));
    edtProtocol->setText(QString::number(p.Protocol));
    edtTestWeight->setText(QString::number(p.TestWeight));
    chkChangePoint->setChecked(p.bChangePoint);
    FillPlan(p.Plan());
}

void TWizardSettingsPage::FillPlan(const TTestPlan& plan)
{
    // The switches' signals are blocked, so setting them to the plan's state does not make the
    // table switch before Fill writes the plan.
    const QSignalBlocker repeatability(chkRepeatability);
    const QSignalBlocker eccentricity(chkEccentricity);
    chkRepeatability->setChecked(plan.HasRepeatability());
    chkEccentricity->setChecked(plan.HasEccentricity());
    tblLoads->Fill(plan);
}

// Gives no range when a box is not a whole number or the range construction throws
// ECalibrationError; callers then leave the table as it is.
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
    // exchange reads bKeepPlan and clears it in one step, so only one default-plan request is
    // skipped after a profile applied at opening.
    if (std::exchange(bKeepPlan, false))
        return;
    const std::optional<TScaleRange> range = RangeFromBoxes();
    if (!range)
        return;  // the boxes hold no range yet: the table stays as it is
    // A plan that cannot be made for this range and class leaves the table unchanged.
    try {
        FillPlan(TTestPlan::Default(*range, c, chkRepeatability->isChecked(), chkEccentricity->isChecked()));
    } catch (const ECalibrationError&) {
    }
}

std::optional<TCalibrationSetup> TWizardSettingsPage::Setup(QString& problem)
{
    // A box that is not a whole number puts its label's name into problem, and the caller stops
    // there, so only the first bad box is reported.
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
            const TCommandSpec& entry = CommandSpec(command);
            // A value outside the command's range is refused with the command table's own text,
            // translated in that table's context.
            if (const char* refusal = RefusalText(entry, CheckValue(entry, value))) {
                problem = QCoreApplication::translate(CommandTextContext, refusal);
                return std::nullopt;
            }
        }
        setup.Filter = static_cast<std::int32_t>(*filter);
        setup.Protocol = static_cast<std::int32_t>(*protocol);
        setup.TestWeight = *weight;
        // The plan is taken for the range just built; problem is passed along so the table can say
        // why it gives no plan.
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

bool TWizardSettingsPage::StartTemperature(std::optional<std::int32_t>& deciCelsius, QString& problem) const
{
    // An empty box is allowed and means no temperature: the function returns true with the value
    // reset.
    const QString text = edtStartTemp->text().trimmed();
    deciCelsius.reset();
    if (text.isEmpty())
        return true;
    // The value is in tenths of a degree, so 20.5 becomes 205; text that does not parse gives no
    // value and a problem naming it.
    deciCelsius = ParseDeciCelsius(Utf8(text));
    if (!deciCelsius)
        problem = tr("开始时温度“%1”不是 -100 到 100 之间、至多一位小数的摄氏度数").arg(text);
    return deciCelsius.has_value();
}

void TWizardSettingsPage::ListWeightSets()
{
    // The current choice is kept by id across the refill; if that set no longer exists,
    // SelectWeightSet falls back to item 0.
    const QString chosen = WeightSetId();
    // Removes every item except item 0.
    while (cbbWeightSet->count() > 1)
        cbbWeightSet->removeItem(1);
    for (const std::string& id : TWeightSet::List(WeightsFolder()))
        cbbWeightSet->addItem(QString::fromStdString(id));
    SelectWeightSet(chosen);
}

QString TWizardSettingsPage::WeightSetId() const
{
    // Item 0 means no set, which gives an empty id.
    return cbbWeightSet->currentIndex() > 0 ? cbbWeightSet->currentText() : QString();
}

void TWizardSettingsPage::SelectWeightSet(const QString& id)
{
    // An id that is not in the list, where findText returns -1, selects item 0.
    const int index = id.isEmpty() ? 0 : cbbWeightSet->findText(id);
    cbbWeightSet->setCurrentIndex(std::max(0, index));
}

bool TWizardSettingsPage::ChosenWeightSet(std::optional<TWeightSet>& set, QString& problem) const
{
    // Having no set chosen is not an error and returns true with set empty; a set that fails to
    // load returns false with its error text.
    set.reset();
    const QString id = WeightSetId();
    if (id.isEmpty())
        return true;
    try {
        set = TWeightSet::Load(WeightsFolder(), Utf8(id));
        return true;
    } catch (const ECalibrationError& e) {
        problem = CalibrationText(e.Message());
        return false;
    }
}

// The chosen set to change, or a new one when none is chosen; the set
// saved is chosen.
void TWizardSettingsPage::EditWeightSet()
{
    std::optional<TWeightSet> set;
    QString problem;
    ChosenWeightSet(set, problem);  // one that cannot be read is made anew
    TWeightSetDialog dialog(WeightsFolder(), set, this);
    // A cancelled dialog, or one that saved nothing, changes nothing; otherwise the list is
    // reloaded so the saved set appears, and that set is selected.
    if (dialog.exec() != QDialog::Accepted || !dialog.Saved())
        return;
    ListWeightSets();
    SelectWeightSet(QString::fromStdString(dialog.Saved()->Id));
}

bool TWizardSettingsPage::ReadRun(TCalibrationSetup& setup, TRecordHeader& header, QString& problem) const
{
    // The temperature is checked first, then the weight set; the first of these to fail stops here
    // with its own problem text.
    if (!StartTemperature(header.StartDeciCelsius, problem) || !ChosenWeightSet(setup.Weights, problem))
        return false;
    // Run checks and weight-set refusals are gathered so that the operator sees all of them at
    // once.
    QStringList refusals;
    if (auto fault = setup.CheckRun())
        refusals << CalibrationText(*fault);
    // A chosen set is checked against the plan, range and class on today's date.
    if (setup.Weights)
        for (const TCalibrationMessage& m : setup.Weights->Refusals(setup.Plan, setup.Range, setup.Class, Today()))
            refusals << CalibrationText(m);
    if (refusals.isEmpty())
        return true;
    problem = tr("无法开始检定：\n%1").arg(refusals.join(QLatin1Char('\n')));
    return false;
}

// A static member that forwards to the file's local Today, qualified with :: because the two names
// are the same.
std::chrono::year_month_day TWizardSettingsPage::Today() { return ::Today(); }

// Each time the page is shown, the list is read again from the folder, keeping the current choice.
void TWizardSettingsPage::initializePage() { ListWeightSets(); }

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
    // Item 0 of both combos is translated in place; the preset entries are not translated.
    cbbPreset->setItemText(0, tr("单一分度值"));
    chkRepeatability->setText(tr("重复性测试 (Max/2 三次)"));
    chkEccentricity->setText(tr("偏载测试 (Max/3 中心与四角)"));
    chkChangePoint->setText(tr("化整前误差（换点法）"));
    btnDefaultPlan->setText(tr("默认计划"));
    btnSettingsBack->setText(tr("上一步"));
    btnStart->setText(tr("开始"));
    lblStartTemp->setText(tr("开始时温度 (°C)"));
    edtStartTemp->setPlaceholderText(tr("可不填，例如 20.5"));
    lblWeightSet->setText(tr("砝码组"));
    cbbWeightSet->setItemText(0, tr("不指定砝码组"));
    btnEditWeightSet->setText(tr("新建/编辑砝码组…"));
    // Each box by its label, not its value, for a screen reader.
    for (const auto& [label, field] :
         {std::pair<QLabel*, QWidget*>{lblPreset, cbbPreset}, {lblDivision, edtDivision}, {lblCapacity, edtCapacity},
          {lblFilter, edtFilter}, {lblProtocol, edtProtocol}, {lblTestWeight, edtTestWeight},
          {lblSettleMs, spnSettleMs}, {lblStartTemp, edtStartTemp}, {lblWeightSet, cbbWeightSet}})
        field->setAccessibleName(label->text());
}
