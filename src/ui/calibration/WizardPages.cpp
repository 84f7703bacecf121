/*
 * Builds the wizard's four pages (module, settings, run and result) and sets their translatable
 * texts. Each Build makes a fresh page widget owned by the given parent, creates every control on
 * it with an object name through the three local helpers, lays them out, then calls Retranslate.
 * Retranslate dereferences the controls, so it may only run after Build. Combo items whose text
 * depends on the language are added empty here and named by index in Retranslate.
 */
#include "WizardPages.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Creates a line edit owned by parent and carrying the given object name; Button and Label below
// follow the same pattern.
QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* Label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Every label from this helper wraps words, so long instruction or status texts grow in height
    // instead of widening the page.
    l->setWordWrap(true);
    return l;
}

}  // namespace

void TModulePage::Build(QWidget* parent)
{
    // The page is owned by the caller's widget, and every control made below is owned by the page.
    Page = new QWidget(parent);
    Page->setObjectName(QStringLiteral("pageModule"));
    Serial = Edit(Page, "edtSerial");
    Operator = Edit(Page, "edtOperator");
    Station = Edit(Page, "edtStation");
    Profile = new QComboBox(Page);
    Profile->setObjectName(QStringLiteral("cbbProfile"));
    // Editable so a new profile name can be typed for saving; NoInsert keeps a typed name out of
    // the list when Enter is pressed.
    Profile->setEditable(true);
    Profile->setInsertPolicy(QComboBox::NoInsert);
    LoadProfile = Button(Page, "btnLoadProfile");
    SaveProfile = Button(Page, "btnSaveProfile");
    Class = new QComboBox(Page);
    Class->setObjectName(QStringLiteral("cbbClass"));
    // The class names are not translated, so they are set once here; FillDefaultPlan reads index 0
    // as III and any other index as IIII, so this order matters.
    Class->addItems({QStringLiteral("III"), QStringLiteral("IIII")});
    Kind = new QComboBox(Page);
    Kind->setObjectName(QStringLiteral("cbbKind"));
    // Two empty slots that Retranslate names by index; setItemText renames them without clearing
    // the current selection.
    Kind->addItems({QString(), QString()});
    Next = Button(Page, "btnModuleNext");

    // Stretch 1 lets the profile box take the row's spare width while the two buttons keep their
    // natural size.
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(Profile, 1);
    profileRow->addWidget(LoadProfile);
    profileRow->addWidget(SaveProfile);
    auto* form = new QFormLayout;
    // The form's row captions are translated once, here; Retranslate covers only the texts it sets
    // itself.
    form->addRow(tr("序列号"), Serial);
    form->addRow(tr("操作员"), Operator);
    form->addRow(tr("工位"), Station);
    form->addRow(tr("配置"), profileRow);
    form->addRow(tr("准确度等级"), Class);
    form->addRow(tr("检定类型"), Kind);
    auto* layout = new QVBoxLayout(Page);
    layout->addLayout(form);
    // The stretch keeps the form at the top and pushes Next to the bottom, aligned right.
    layout->addStretch(1);
    layout->addWidget(Next, 0, Qt::AlignRight);
    // Called last because it needs every control made above.
    Retranslate();
}

// Sets only the language-dependent texts of controls made by Build.
void TModulePage::Retranslate()
{
    Serial->setPlaceholderText(tr("扫描或输入序列号，回车继续"));
    LoadProfile->setText(tr("载入配置"));
    SaveProfile->setText(tr("保存配置"));
    Kind->setItemText(0, tr("首次检定"));
    Kind->setItemText(1, tr("使用中检验"));
    Next->setText(tr("下一步"));
}

void TSettingsPage::Build(QWidget* parent)
{
    Page = new QWidget(parent);
    Page->setObjectName(QStringLiteral("pageSettings"));
    Preset = new QComboBox(Page);
    Preset->setObjectName(QStringLiteral("cbbPreset"));
    // Index 0 is left empty for Retranslate to name; items 1 and 2 are fixed presets, and
    // RangeFromBoxes maps index n above 0 to TScaleRange::Preset(n - 1), so their order matters.
    Preset->addItems({QString(), QStringLiteral("6/15kg 2/5g"), QStringLiteral("15/30kg 5/10g")});
    Division = Edit(Page, "edtDivision");
    Capacity = Edit(Page, "edtCapacity");
    Filter = Edit(Page, "edtFilter");
    Protocol = Edit(Page, "edtProtocol");
    TestWeight = Edit(Page, "edtTestWeight");
    SettleMs = new QSpinBox(Page);
    SettleMs->setObjectName(QStringLiteral("spnSettleMs"));
    // Settling time from 200 ms to 60 s in 100 ms steps, starting at 2000 ms.
    SettleMs->setRange(200, 60000);
    SettleMs->setSingleStep(100);
    SettleMs->setValue(2000);
    // No rows and one column at first; the heading comes from Retranslate.
    Loads = new QTableWidget(0, 1, Page);
    Loads->setObjectName(QStringLiteral("tblLoads"));
    Loads->horizontalHeader()->setStretchLastSection(true);
    DefaultPlan = Button(Page, "btnDefaultPlan");
    Back = Button(Page, "btnSettingsBack");
    Start = Button(Page, "btnStart");

    auto* form = new QFormLayout;
    form->addRow(tr("分度值与最大秤量"), Preset);
    form->addRow(tr("分度值 (g)"), Division);
    form->addRow(tr("最大秤量 (g)"), Capacity);
    form->addRow(tr("滤波等级"), Filter);
    form->addRow(tr("通信协议"), Protocol);
    form->addRow(tr("砝码重量 (g)"), TestWeight);
    form->addRow(tr("稳定时间 (ms)"), SettleMs);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DefaultPlan);
    buttons->addStretch(1);
    buttons->addWidget(Back);
    buttons->addWidget(Start);
    auto* layout = new QVBoxLayout(Page);
    layout->addLayout(form);
    // Stretch 1 gives the loads table all the page's spare height.
    layout->addWidget(Loads, 1);
    layout->addLayout(buttons);
    Retranslate();
}

void TSettingsPage::Retranslate()
{
    Preset->setItemText(0, tr("单一分度值"));
    Loads->setHorizontalHeaderLabels({tr("检定载荷 (g)")});
    DefaultPlan->setText(tr("默认计划"));
    Back->setText(tr("上一步"));
    Start->setText(tr("开始"));
}

void TRunPage::Build(QWidget* parent)
{
    Page = new QWidget(parent);
    Page->setObjectName(QStringLiteral("pageRun"));
    Title = Label(Page, "lblStepTitle");
    // The title is derived from the label's own font, bold and 4 points larger.
    QFont titleFont = Title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    Title->setFont(titleFont);
    Weight = Label(Page, "lblWizardWeight");
    QFont weightFont = Weight->font();
    // The weight reading uses a fixed 48 point size, whatever the default font, and takes the
    // spare height through its stretch in the layout below.
    weightFont.setPointSize(48);
    weightFont.setBold(true);
    Weight->setFont(weightFont);
    Weight->setAlignment(Qt::AlignCenter);
    Instruction = Label(Page, "lblInstruction");
    QFont instructionFont = Instruction->font();
    instructionFont.setPointSize(instructionFont.pointSize() + 6);
    Instruction->setFont(instructionFont);
    Instruction->setAlignment(Qt::AlignCenter);
    Progress = new QProgressBar(Page);
    Progress->setObjectName(QStringLiteral("barStability"));
    // Progress in percent, 0 to 100.
    Progress->setRange(0, 100);
    Status = Label(Page, "lblRunStatus");
    // Red text marks the status line as an alert.
    Status->setStyleSheet(QStringLiteral("color: #b00000"));
    AutoAdvance = new QCheckBox(Page);
    AutoAdvance->setObjectName(QStringLiteral("chkAutoAdvance"));
    // Checked from the start, so the operator has to turn it off.
    AutoAdvance->setChecked(true);
    Capture = Button(Page, "btnCapture");
    Retry = Button(Page, "btnRetry");
    Abort = Button(Page, "btnAbort");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AutoAdvance);
    buttons->addStretch(1);
    buttons->addWidget(Capture);
    buttons->addWidget(Retry);
    buttons->addWidget(Abort);
    auto* layout = new QVBoxLayout(Page);
    layout->addWidget(Title);
    layout->addWidget(Weight, 1);
    layout->addWidget(Instruction);
    layout->addWidget(Progress);
    layout->addWidget(Status);
    layout->addLayout(buttons);
    Retranslate();
}

void TRunPage::Retranslate()
{
    AutoAdvance->setText(tr("稳定后自动记录"));
    Capture->setText(tr("记录"));
    Retry->setText(tr("重试"));
    Abort->setText(tr("中止"));
}

void TResultPage::Build(QWidget* parent)
{
    Page = new QWidget(parent);
    Page->setObjectName(QStringLiteral("pageResult"));
    // Five columns, matching the five headings Retranslate sets; rows start empty, and
    // NoEditTriggers keeps the user from editing them.
    Rows = new QTableWidget(0, 5, Page);
    Rows->setObjectName(QStringLiteral("tblRows"));
    Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rows->horizontalHeader()->setStretchLastSection(true);
    Verdict = Label(Page, "lblVerdict");
    QFont verdictFont = Verdict->font();
    verdictFont.setPointSize(verdictFont.pointSize() + 8);
    verdictFont.setBold(true);
    Verdict->setFont(verdictFont);
    Failures = Label(Page, "lblFailures");
    Note = Edit(Page, "edtNote");
    SaveReport = Button(Page, "btnSaveReport");
    SaveRecord = Button(Page, "btnSaveRecord");
    NewRun = Button(Page, "btnNewRun");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewRun);
    buttons->addStretch(1);
    buttons->addWidget(SaveReport);
    buttons->addWidget(SaveRecord);
    auto* layout = new QVBoxLayout(Page);
    layout->addWidget(Verdict);
    layout->addWidget(Rows, 1);
    layout->addWidget(Failures);
    layout->addWidget(Note);
    layout->addLayout(buttons);
    Retranslate();
}

void TResultPage::Retranslate()
{
    // One heading per column of Rows, in column order.
    Rows->setHorizontalHeaderLabels({tr("载荷 (g)"), tr("示值 (g)"), tr("误差 (g)"), tr("最大允许误差 (g)"), tr("结果")});
    Note->setPlaceholderText(tr("备注"));
    SaveReport->setText(tr("保存报告"));
    SaveRecord->setText(tr("保存记录"));
    NewRun->setText(tr("下一台"));
}
