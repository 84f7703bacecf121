/*
 * Builds the page that the zero, span and verification steps share, and refreshes it from the
 * procedure each time Show is called: the title, the weight, the instruction, the stability bar,
 * one status line and which buttons are offered. The buttons and the Enter key only emit signals,
 * so the owner acts on them and then calls Show again. A refused capture is kept in FRefusal and
 * redrawn until a later Show finds a different step or row. ConfirmCapture shows the point just
 * taken until a single-shot timer clears it. On a change of language, Retranslate redraws the
 * status and captured-point texts from the messages it keeps.
 */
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace scales;

namespace {

// A step that waits for the operator's load: the one a press takes. The
// checks after a calibration go on by themselves, so a press there would
// only be a second press under the same text.
bool TakesPress(TProcedureStep step)
{
    return step == TProcedureStep::ZeroEmpty || step == TProcedureStep::SpanLoad || step == TProcedureStep::Verification;
}

// Only positive values get a plus sign, and QString::number already gives negatives their minus: 3
// gives "+3", 0 gives "0" and -2 gives "-2".
QString Signed(std::int64_t v) { return (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

}  // namespace

TWizardStepPage::TWizardStepPage(const char* name, QWidget* parent)
    : QWizardPage(parent),
      lblStepTitle(WrappedLabel(this, "lblStepTitle")),
      lblWizardWeight(WrappedLabel(this, "lblWizardWeight")),
      lblWeightState(WrappedLabel(this, "lblWeightState")),
      lblInstruction(WrappedLabel(this, "lblInstruction")),
      barStability(Named<QProgressBar>(this, "barStability")),
      lblRunStatus(WrappedLabel(this, "lblRunStatus")),
      lblCaptured(WrappedLabel(this, "lblCaptured")),
      chkAutoAdvance(Named<QCheckBox>(this, "chkAutoAdvance")),
      btnCapture(Named<QPushButton>(this, "btnCapture")),
      btnTakeAnyway(Named<QPushButton>(this, "btnTakeAnyway")),
      btnRetry(Named<QPushButton>(this, "btnRetry")),
      btnAbort(Named<QPushButton>(this, "btnAbort")),
      FConfirmTimer(new QTimer(this))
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
    // Kept before any greying, so ShowWeight always starts from this palette and a fresh reading
    // brings the normal colour back.
    FWeightPalette = lblWizardWeight->palette();
    lblWeightState->setAlignment(Qt::AlignCenter);
    lblWeightState->hide();
    QFont instructionFont = lblInstruction->font();
    instructionFont.setPointSize(instructionFont.pointSize() + 6);
    lblInstruction->setFont(instructionFont);
    lblInstruction->setAlignment(Qt::AlignCenter);
    barStability->setRange(0, 100);
    lblRunStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    lblCaptured->hide();
    // Checked before the toggled signal is connected further down, so building the page emits no
    // AutoAdvanceToggled.
    chkAutoAdvance->setChecked(true);
    btnTakeAnyway->hide();
    FConfirmTimer->setSingleShot(true);
    // The reset matters as well as the hide: Retranslate redraws the captured point whenever
    // FCaptured is set, and would otherwise show it again.
    connect(FConfirmTimer, &QTimer::timeout, this, [this] {
        FCaptured.reset();
        lblCaptured->hide();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAutoAdvance);
    buttons->addStretch(1);
    buttons->addWidget(btnCapture);
    buttons->addWidget(btnTakeAnyway);
    buttons->addWidget(btnRetry);
    buttons->addWidget(btnAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStepTitle);
    layout->addWidget(lblWizardWeight, 1);
    layout->addWidget(lblWeightState);
    layout->addWidget(lblInstruction);
    layout->addWidget(barStability);
    layout->addWidget(lblRunStatus);
    layout->addWidget(lblCaptured);
    layout->addLayout(buttons);

    connect(chkAutoAdvance, &QCheckBox::toggled, this, &TWizardStepPage::AutoAdvanceToggled);
    connect(btnCapture, &QPushButton::clicked, this, &TWizardStepPage::CaptureRequested);
    connect(btnTakeAnyway, &QPushButton::clicked, this, &TWizardStepPage::TakeAnywayRequested);
    connect(btnRetry, &QPushButton::clicked, this, &TWizardStepPage::RetryRequested);
    connect(btnAbort, &QPushButton::clicked, this, &TWizardStepPage::AbortRequested);
    // Enter goes on: a retry after a stop, else a capture by hand.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Limited to this page and its children, so Return acts only while the focus is inside this
    // page.
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        // Retry is visible only while the run is stopped, and Show disables capture then, so the
        // order cannot skip a capture that was allowed.
        if (btnRetry->isVisible())
            btnRetry->click();
        else if (btnCapture->isEnabled())
            btnCapture->click();
    });
    // Gives the buttons and labels their first texts.
    Retranslate();
}

void TWizardStepPage::Show(const TCalibrationProcedure& proc, const QString& line, bool bStale)
{
    lblStepTitle->setText(Title(proc));
    ShowWeight(proc.LatestReading(), bStale || proc.Paused());
    lblInstruction->setText(CalibrationText(proc.Instruction()));
    const TStabilityProgress& p = proc.Progress();
    // The window is at least 1 so the division cannot be by zero; with counts 750 and 1500 the bar
    // shows 50, and anything past the window stays at 100.
    const auto window = std::max<std::int64_t>(1, p.Window.count());
    barStability->setValue(static_cast<int>(std::min<std::int64_t>(100, p.StableFor.count() * 100 / window)));
    const int step = int(proc.Step());
    // FRefusalStep and FRefusalRow hold the step and row of the previous Show, so a refusal
    // outlives only the redraws of its own step and row.
    if (FRefusal && (step != FRefusalStep || proc.RowIndex() != FRefusalRow))
        FRefusal.reset();
    // The line's own text while paused, the step's reason while stopped,
    // a refused capture, else why the step has taken nothing yet.
    const bool paused = proc.Paused();
    if (paused) {
        // The paused line is plain text rather than a message, so dropping FStatus stops a change
        // of language from putting an old message over it.
        FStatus.reset();
        lblRunStatus->setText(line);
    } else if (proc.Stopped()) {
        // Dropped here so an old refusal does not return once a retry clears the stop.
        FRefusal.reset();
        ShowStatus(proc.StopReason());
    } else if (FRefusal) {
        ShowStatus(FRefusal);
    } else {
        ShowStatus(proc.WaitReason());
    }
    bPaused = paused;
    const auto& guard = proc.Guard();
    // Take anyway is offered only for a guard of a kind other than ZeroFar, and only while the run
    // is neither stopped nor paused.
    btnTakeAnyway->setVisible(guard && guard->Kind != TGuardKind::ZeroFar && !proc.Stopped() && !paused);
    btnRetry->setVisible(proc.Stopped());
    // A press is possible only with auto-advance off, a running run that is not paused or waiting
    // for an answer, and a step that takes a press.
    btnCapture->setEnabled(!proc.AutoAdvance() && !proc.Stopped() && !paused && !proc.AwaitingAnswer() &&
                           TakesPress(proc.Step()));
    FRefusalStep = step;
    FRefusalRow = proc.RowIndex();
}

void TWizardStepPage::ShowWeight(const std::optional<TReading>& latest, bool bStale)
{
    // A dash stands for no reading.
    lblWizardWeight->setText(latest ? QStringLiteral("%1 g").arg(latest->Weight) : QStringLiteral("-"));
    // The main window's look for a reading that is no longer fresh: the
    // grey of a disabled label, and a word saying so.
    const bool grey = bStale && latest;
    QPalette p = FWeightPalette;
    if (grey) {
        // The disabled colour is copied into the active and inactive groups, so the label looks
        // disabled without being disabled.
        const QColor disabled = p.color(QPalette::Disabled, QPalette::WindowText);
        p.setColor(QPalette::Active, QPalette::WindowText, disabled);
        p.setColor(QPalette::Inactive, QPalette::WindowText, disabled);
    }
    lblWizardWeight->setPalette(p);
    bStaleShown = grey;
    lblWeightState->setVisible(grey);
}

void TWizardStepPage::ShowRefusal(const TCalibrationMessage& why)
{
    // Stored so the following Show calls keep it on screen instead of the wait reason.
    FRefusal = why;
    ShowStatus(why);
}

void TWizardStepPage::ConfirmCapture(const TVerificationRow& row)
{
    FCaptured = row;
    // The text is built in Retranslate, so the first display and a change of language share one
    // path.
    Retranslate();
    lblCaptured->show();
    // QTimer::start restarts a running timer, so a second capture gives the new point the full
    // ConfirmMs.
    FConfirmTimer->start(ConfirmMs);
}

void TWizardStepPage::ClearStatus()
{
    FRefusal.reset();
    ShowStatus(std::nullopt);
}

void TWizardStepPage::Clear()
{
    // The weight and the status are cleared below through ShowWeight and ClearStatus.
    for (QLabel* label : {lblStepTitle, lblWizardWeight, lblInstruction, lblCaptured})
        label->clear();
    lblCaptured->hide();
    FCaptured.reset();
    FConfirmTimer->stop();
    barStability->reset();
    ShowWeight(std::nullopt, false);
    btnTakeAnyway->hide();
    bPaused = false;
    ClearStatus();
}

void TWizardStepPage::ShowStatus(const std::optional<TCalibrationMessage>& message)
{
    // Kept so Retranslate can redraw it in the new language.
    FStatus = message;
    lblRunStatus->setText(message ? CalibrationText(*message) : QString());
}

bool TWizardStepPage::AutoAdvance() const { return chkAutoAdvance->isChecked(); }

void TWizardStepPage::SetAutoAdvance(bool bAuto)
{
    // The blocker stops this call from emitting AutoAdvanceToggled, so setting every page alike
    // starts no echo between them.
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
    btnTakeAnyway->setText(tr("仍然记录"));
    btnRetry->setText(tr("重试"));
    btnAbort->setText(tr("中止"));
    lblWeightState->setText(tr("读数已过期"));
    lblWizardWeight->setAccessibleName(tr("重量"));
    lblWeightState->setAccessibleName(tr("读数状态"));
    lblInstruction->setAccessibleName(tr("操作提示"));
    barStability->setAccessibleName(tr("稳定进度"));
    lblRunStatus->setAccessibleName(tr("运行状态"));
    lblCaptured->setAccessibleName(tr("已记录的点"));
    lblStepTitle->setAccessibleName(tr("步骤"));
    // Only a held message is redrawn; a paused line's text stays as Show gave it.
    if (FStatus)
        lblRunStatus->setText(CalibrationText(*FStatus));
    if (FCaptured) {
        const TVerificationRow& r = *FCaptured;
        lblCaptured->setText(
            r.bOverload ? tr("已记录 %1 g：超载（读数 %2 g），不合格").arg(r.Load).arg(r.Indication)
                        : tr("已记录 %1 g：示值 %2 g，误差 %3 g，%4")
                              .arg(r.Load)
                              .arg(r.Indication)
                              .arg(Signed(r.Error), r.bPass ? tr("合格") : tr("不合格")));
        // The colour follows bPass alone.
        lblCaptured->setStyleSheet(r.bPass ? QStringLiteral("color: #007000") : QStringLiteral("color: #b00000"));
    }
}
