/*
 * Guides the operator through the change-point measurement of the before-rounding error while a
 * calibration run waits for one. Follow compares the run's due point with the one held: Begin then
 * sets up a fresh TChangePoint, a stability judge and a reading listener on the station, and End
 * clears them and hides the dialog. Readings from the listener feed the judge, which moves the
 * phase from Settle to Measure and then steps the point through its states. Once the point is
 * done, HandOver stores the result in the run and emits Measured. Show rebuilds every text and
 * button state from these fields, so the handlers end by calling it.
 */
#include "ChangePointDialog.h"

#include "CalibrationText.h"
#include "CalibrationTexts.h"
#include "Exceptions.h"
#include "LineText.h"
#include "WizardControls.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace scales;

namespace {

// Timestamp passed to the run with each stored result, of the same type as a reading's receive
// time.
TCalTime Now() { return std::chrono::system_clock::now(); }

}  // namespace

// The constructor fills in the texts through Show but does not open the dialog; Begin opens it.
TChangePointDialog::TChangePointDialog(ICalibrationStation& station, TProcedureSource procedure, QWidget* parent)
    : QDialog(parent),
      FStation(station),
      FProcedure(std::move(procedure)),
      lblChangePointTitle(WrappedLabel(this, "lblChangePointTitle")),
      lblChangePointWeight(Named<QLabel>(this, "lblChangePointWeight")),
      lblChangePointInstruction(WrappedLabel(this, "lblChangePointInstruction")),
      lblChangePointStatus(WrappedLabel(this, "lblChangePointStatus")),
      btnPieceAdded(Named<QPushButton>(this, "btnPieceAdded")),
      btnChangePointAgain(Named<QPushButton>(this, "btnChangePointAgain")),
      btnChangePointContinue(Named<QPushButton>(this, "btnChangePointContinue")),
      btnChangePointAbort(Named<QPushButton>(this, "btnChangePointAbort"))
{
    setObjectName(QStringLiteral("dlgChangePoint"));
    // Blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    QFont titleFont = lblChangePointTitle->font();
    titleFont.setBold(true);
    lblChangePointTitle->setFont(titleFont);
    QFont weightFont = lblChangePointWeight->font();
    weightFont.setPointSize(36);
    weightFont.setBold(true);
    lblChangePointWeight->setFont(weightFont);
    lblChangePointWeight->setAlignment(Qt::AlignCenter);
    QFont instructionFont = lblChangePointInstruction->font();
    instructionFont.setPointSize(instructionFont.pointSize() + 4);
    lblChangePointInstruction->setFont(instructionFont);
    lblChangePointInstruction->setAlignment(Qt::AlignCenter);
    lblChangePointStatus->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnChangePointAbort);
    buttons->addStretch(1);
    buttons->addWidget(btnChangePointAgain);
    buttons->addWidget(btnPieceAdded);
    buttons->addWidget(btnChangePointContinue);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblChangePointTitle);
    layout->addWidget(lblChangePointWeight, 1);
    layout->addWidget(lblChangePointInstruction);
    layout->addWidget(lblChangePointStatus);
    layout->addLayout(buttons);
    resize(520, 320);

    // Wraps a member handler in Guarded so that an exception it throws is shown. Abort is
    // forwarded straight to AbortRequested without this wrapper.
    const auto guard = [this](void (TChangePointDialog::*f)()) {
        return [this, f] { Guarded([this, f] { (this->*f)(); }); };
    };
    connect(btnPieceAdded, &QPushButton::clicked, this, guard(&TChangePointDialog::PieceAdded));
    connect(btnChangePointAgain, &QPushButton::clicked, this, guard(&TChangePointDialog::Again));
    connect(btnChangePointContinue, &QPushButton::clicked, this, guard(&TChangePointDialog::Continue));
    connect(btnChangePointAbort, &QPushButton::clicked, this, &TChangePointDialog::AbortRequested);
    Show();
}

TChangePointDialog::~TChangePointDialog()
{
    // Removing the listener stops the station from calling into a destroyed dialog.
    if (FListener)
        FStation.RemoveReadingListener(FListener);
}

// Syncs the dialog with the run. With no run, or a finished one, the dialog ends. A newly due
// point restarts the measurement.
void TChangePointDialog::Follow()
{
    TCalibrationProcedure* proc = FProcedure();
    if (!proc || proc->Finished()) {
        End();
        return;
    }
    // An equal due point leaves the running measurement alone. When nothing is due, only Settle
    // and Measure end; a Result stays on screen until Continue.
    const std::optional<TBeforeRoundingDue>& due = proc->BeforeRoundingDue();
    if (due && due != FDue)
        Begin(*due);
    else if (!due && (FPhase == TPhase::Settle || FPhase == TPhase::Measure))
        End();  // no longer waited for
    // Readings from before the line was lost say nothing of what is on now.
    if (proc->Paused())
        FJudge.Reset();
    Show();
}

// The settle window comes from the run's setup, or from the judge's default when there is no run.
// The listener is added only once, so a repeated Begin never registers twice. open() shows the
// dialog window-modal without blocking the caller.
void TChangePointDialog::Begin(const TBeforeRoundingDue& due)
{
    TCalibrationProcedure* proc = FProcedure();
    FDue = due;
    FPoint.emplace(due.E, due.Load, due.Indication);
    FJudge = TStabilityJudge(due.E, proc ? proc->Setup().SettleWindow : TStabilityJudge::DefaultWindow);
    FResult.reset();
    FRefusal.reset();
    FPhase = TPhase::Settle;
    if (!FListener)
        FListener = FStation.AddReadingListener([this](const TReading& reading, TCalTime received) {
            Guarded([&] { Reading(reading, received); });
        });
    Show();
    if (!isVisible())
        open();
}

void TChangePointDialog::End()
{
    FPhase = TPhase::Idle;
    FDue.reset();
    FPoint.reset();
    if (FListener) {
        FStation.RemoveReadingListener(FListener);
        FListener = 0;
    }
    if (isVisible())
        hide();
}

// The weight display always updates. The judge is fed only while a run is present and not paused,
// a point is held, and the phase is Settle or Measure.
void TChangePointDialog::Reading(const TReading& reading, TCalTime received)
{
    FWeight = reading.Weight;
    TCalibrationProcedure* proc = FProcedure();
    if (!proc || proc->Paused() || !FPoint || (FPhase != TPhase::Settle && FPhase != TPhase::Measure)) {
        Show();
        return;
    }
    FJudge.Feed(reading, received);
    // For example, if the row took 1000 g, a settled 1000 leaves Settle for Measure, while a
    // settled 1002 keeps it waiting.
    if (const std::optional<std::int32_t> settled = FJudge.Settled()) {
        // The first piece goes on the indication the row took: a platform
        // changed since (pieces still on from before) would make the step
        // come early.
        if (FPhase == TPhase::Settle && *settled == FDue->Indication) {
            FPhase = TPhase::Measure;
        } else if (FPhase == TPhase::Measure && FPoint->State() == TChangePoint::TState::WaitReading) {
            // Resetting after each taken reading means the next settled value can only come from
            // readings made after this one.
            FPoint->Reading(*settled);
            FJudge.Reset();
            if (FPoint->Done())
                return HandOver();
        }
    }
    Show();
}

// Acts only when the point asks for a piece and the line is not paused. Resetting the judge makes
// the next settled value one taken with the piece on.
void TChangePointDialog::PieceAdded()
{
    TCalibrationProcedure* proc = FProcedure();
    if (FPhase != TPhase::Measure || !FPoint || FPoint->State() != TChangePoint::TState::AddPiece || !proc ||
        proc->Paused())
        return;
    FPoint->PieceAdded();
    FJudge.Reset();
    Show();
}

// Allowed only after a failed point. A new point is built from the held due values, and the phase
// goes back to Settle so the pieces come off first.
void TChangePointDialog::Again()
{
    if (FPhase != TPhase::Measure || !FPoint || !FPoint->Failed())
        return;
    FPoint.emplace(FDue->E, FDue->Load, FDue->Indication);
    FJudge.Reset();
    FPhase = TPhase::Settle;  // the pieces off first
    Show();
}

// Only from Result. After End, Follow may pick up a point the run already waits for.
void TChangePointDialog::Continue()
{
    if (FPhase != TPhase::Result)
        return;
    End();
    Follow();  // the run may wait for the next one already
}

// Enter presses the first applicable button in this order: an enabled add button, then Continue,
// then Again.
void TChangePointDialog::Primary()
{
    if (btnPieceAdded->isVisible() && btnPieceAdded->isEnabled())
        btnPieceAdded->click();
    else if (btnChangePointContinue->isVisible())
        btnChangePointContinue->click();
    else if (btnChangePointAgain->isVisible())
        btnChangePointAgain->click();
}

// A row index stores the result through SetBeforeRounding; no row means the zero point. Whatever
// refusal the run returns is kept for the status line. Without a run or a result, nothing is
// stored.
void TChangePointDialog::HandOver()
{
    TCalibrationProcedure* proc = FProcedure();
    FResult = FPoint->Result();
    FPhase = TPhase::Result;
    if (proc && FResult)
        FRefusal = FDue->Row ? proc->SetBeforeRounding(*FDue->Row, *FResult, Now())
                             : proc->SetZeroBeforeRounding(*FResult, Now());
    Show();
    emit Measured();
}

// Empty when there is no result or no run.
QString TChangePointDialog::Outcome() const
{
    using T = TCalibrationTexts;
    const TCalibrationProcedure* proc = FProcedure();
    if (!FResult || !proc)
        return {};
    const QString taken = tr("取下小砝码，按 Enter 继续");
    if (!FDue->Row)
        return tr("零点的化整前误差 E0 = %1 g（加了 %2 g）").arg(T::Grams(FResult->ErrorMg), T::Grams(FResult->AddedMg)) +
               QStringLiteral("\n") + taken;
    // The row's figures come from the run's record, so they show what the run kept, not the raw
    // result.
    const TVerificationRow& row = proc->Record().Rows.at(*FDue->Row);
    if (!row.BeforeRounding)
        return {};
    return tr("化整前误差 E = %1 g，修正误差 Ec = %2 g，允许 ±%3 g：%4")
               .arg(T::Grams(row.BeforeRounding->ErrorMg), T::Grams(row.BeforeRounding->CorrectedMg),
                    T::Grams(row.Mpe.Milligrams()), T::Pass(row.bPass)) +
           QStringLiteral("\n") + taken;
}

// Show rebuilds everything from state, so a language change only needs to call it.
void TChangePointDialog::Show()
{
    setWindowTitle(tr("化整前误差（换点法）"));
    btnPieceAdded->setText(tr("已加上"));
    btnChangePointAgain->setText(tr("重做"));
    btnChangePointContinue->setText(tr("继续"));
    btnChangePointAbort->setText(tr("中止校准"));
    lblChangePointWeight->setText(FWeight ? QStringLiteral("%1 g").arg(*FWeight) : QStringLiteral("-"));
    lblChangePointTitle->setText(FDue ? tr("%1 g 处的示值 %2 g").arg(FDue->Load).arg(FDue->Indication) : QString());

    const TCalibrationProcedure* proc = FProcedure();
    const bool paused = proc && proc->Paused();
    const bool failed = FPhase == TPhase::Measure && FPoint && FPoint->Failed();
    switch (FPhase) {
    case TPhase::Idle: lblChangePointInstruction->clear(); break;
    case TPhase::Settle:
        lblChangePointInstruction->setText(tr("等待示值稳定在 %1 g（小砝码都取下）").arg(FDue->Indication));
        break;
    case TPhase::Measure: lblChangePointInstruction->setText(CalibrationText(FPoint->Instruction())); break;
    case TPhase::Result: lblChangePointInstruction->setText(Outcome()); break;
    }
    // A paused line's state takes precedence over a stored refusal.
    lblChangePointStatus->setText(paused ? LineStateText(FStation.Line())
                                  : FRefusal ? CalibrationText(*FRefusal)
                                             : QString());
    // In Settle the add button is visible but disabled, since enabling needs Measure and the
    // AddPiece state.
    btnPieceAdded->setVisible(FPhase == TPhase::Settle || (FPhase == TPhase::Measure && !failed));
    btnPieceAdded->setEnabled(FPhase == TPhase::Measure && !paused &&
                              FPoint->State() == TChangePoint::TState::AddPiece);
    btnChangePointAgain->setVisible(failed);
    btnChangePointContinue->setVisible(FPhase == TPhase::Result);
}

void TChangePointDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter go to Primary. Every other key, Escape included, still reaches QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Guarded([this] { Primary(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TChangePointDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Guarded([this] { Show(); });
    QDialog::changeEvent(event);
}
