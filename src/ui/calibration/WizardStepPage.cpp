#include "WizardStepPage.h"

#include "CalibrationText.h"
#include "WizardControls.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace scales;

TWizardStepPage::TWizardStepPage(const char* name, QWidget* parent)
    : QWizardPage(parent),
      lblStepTitle(WrappedLabel(this, "lblStepTitle")),
      lblWizardWeight(WrappedLabel(this, "lblWizardWeight")),
      lblInstruction(WrappedLabel(this, "lblInstruction")),
      barStability(Named<QProgressBar>(this, "barStability")),
      lblRunStatus(WrappedLabel(this, "lblRunStatus")),
      chkAutoAdvance(Named<QCheckBox>(this, "chkAutoAdvance")),
      btnCapture(Named<QPushButton>(this, "btnCapture")),
      btnRetry(Named<QPushButton>(this, "btnRetry")),
      btnAbort(Named<QPushButton>(this, "btnAbort"))
{
    setObjectName(QLatin1String(name));
    QFont titleFont = lblStepTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    lblStepTitle->setFont(titleFont);
    QFont weightFont = lblWizardWeight->font();
    weightFont.setPointSize(48);
    weightFont.setBold(true);
    lblWizardWeight->setFont(weightFont);
    lblWizardWeight->setAlignment(Qt::AlignCenter);
    QFont instructionFont = lblInstruction->font();
    instructionFont.setPointSize(instructionFont.pointSize() + 6);
    lblInstruction->setFont(instructionFont);
    lblInstruction->setAlignment(Qt::AlignCenter);
    barStability->setRange(0, 100);
    lblRunStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    chkAutoAdvance->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAutoAdvance);
    buttons->addStretch(1);
    buttons->addWidget(btnCapture);
    buttons->addWidget(btnRetry);
    buttons->addWidget(btnAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStepTitle);
    layout->addWidget(lblWizardWeight, 1);
    layout->addWidget(lblInstruction);
    layout->addWidget(barStability);
    layout->addWidget(lblRunStatus);
    layout->addLayout(buttons);

    connect(chkAutoAdvance, &QCheckBox::toggled, this, &TWizardStepPage::AutoAdvanceToggled);
    connect(btnCapture, &QPushButton::clicked, this, &TWizardStepPage::CaptureRequested);
    connect(btnRetry, &QPushButton::clicked, this, &TWizardStepPage::RetryRequested);
    connect(btnAbort, &QPushButton::clicked, this, &TWizardStepPage::AbortRequested);
    // Enter goes on: a retry after a stop, else a capture by hand.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        if (btnRetry->isVisible())
            btnRetry->click();
        else if (btnCapture->isEnabled())
            btnCapture->click();
    });
    Retranslate();
}

void TWizardStepPage::Show(const TCalibrationProcedure& proc, const QString& line)
{
    lblStepTitle->setText(Title(proc));
    const auto& latest = proc.LatestReading();
    lblWizardWeight->setText(latest ? QStringLiteral("%1 g").arg(latest->Weight) : QStringLiteral("-"));
    lblInstruction->setText(CalibrationText(proc.Instruction()));
    const TStabilityProgress& p = proc.Progress();
    const auto window = std::max<std::int64_t>(1, p.Window.count());
    barStability->setValue(static_cast<int>(std::min<std::int64_t>(100, p.StableFor.count() * 100 / window)));
    // The line's own text while paused, the step's reason while stopped.
    const bool paused = proc.Paused();
    if (paused) {
        FStatus.reset();
        lblRunStatus->setText(line);
    } else if (proc.Stopped()) {
        ShowStatus(proc.StopReason());
    } else if (bPaused) {
        ClearStatus();
    }
    bPaused = paused;
    btnRetry->setVisible(proc.Stopped());
    btnCapture->setEnabled(!proc.AutoAdvance() && !proc.Stopped() && !proc.Paused());
}

void TWizardStepPage::ShowRefusal(const TCalibrationMessage& why) { ShowStatus(why); }

void TWizardStepPage::ClearStatus() { ShowStatus(std::nullopt); }

void TWizardStepPage::Clear()
{
    for (QLabel* label : {lblStepTitle, lblWizardWeight, lblInstruction})
        label->clear();
    barStability->reset();
    bPaused = false;
    ClearStatus();
}

void TWizardStepPage::ShowStatus(const std::optional<TCalibrationMessage>& message)
{
    FStatus = message;
    lblRunStatus->setText(message ? CalibrationText(*message) : QString());
}

bool TWizardStepPage::AutoAdvance() const { return chkAutoAdvance->isChecked(); }

void TWizardStepPage::SetAutoAdvance(bool bAuto)
{
    const QSignalBlocker blocker(chkAutoAdvance);
    chkAutoAdvance->setChecked(bAuto);
}

void TWizardStepPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWizardPage::changeEvent(event);
}

void TWizardStepPage::Retranslate()
{
    chkAutoAdvance->setText(tr("稳定后自动记录"));
    btnCapture->setText(tr("记录"));
    btnRetry->setText(tr("重试"));
    btnAbort->setText(tr("中止"));
    if (FStatus)
        lblRunStatus->setText(CalibrationText(*FStatus));
}
