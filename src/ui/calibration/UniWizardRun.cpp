// TfrmWizard: the run under way. Readings and the line's state go to the
// procedure, its pages follow its steps (back as well, for a zero redone or
// a row taken again), and what a guard names is shown or asked.
#include "UniWizard.h"

#include "CalibrationText.h"
#include "ChangePointDialog.h"
#include "EndTemperatureDialog.h"
#include "LineText.h"
#include "WizardCommandPump.h"
#include "WizardResultPage.h"
#include "WizardSpanPage.h"
#include "WizardVerificationPage.h"
#include "WizardZeroPage.h"

#include <QTimer>

using namespace scales;

namespace {

TCalTime Now() { return std::chrono::system_clock::now(); }

// As the main window: a reading older than this is no longer the weight.
constexpr std::chrono::milliseconds StaleAfter{1000};

}  // namespace

int TfrmWizard::PageFor(const TCalibrationProcedure& proc)
{
    switch (proc.Step()) {
    case TProcedureStep::NotStarted:
    case TProcedureStep::Settings:
    case TProcedureStep::ZeroEmpty:
    case TProcedureStep::ZeroCommand:
    case TProcedureStep::ZeroCheck:
        return PageZero;
    case TProcedureStep::SpanLoad:
    case TProcedureStep::SpanCommand:
    case TProcedureStep::SpanCheck:
    case TProcedureStep::EmptyCheck:
        return PageSpan;
    case TProcedureStep::Verification:
        return PageVerification;
    case TProcedureStep::Review:
    case TProcedureStep::Finished:
        break;
    }
    return PageResult;
}

void TfrmWizard::Reading(const TReading& reading, TCalTime received)
{
    FLastReading = std::chrono::steady_clock::now();
    FStaleTimer->start(StaleAfter);
    if (FProc && FProc->Started() && !FProc->Finished()) {
        FProc->Reading(reading, received);
        FPump->Pump();
    }
    if (StepPage())
        Refresh();
}

void TfrmWizard::LineChanged(TLineState state)
{
    bLineLost = state == TLineState::Lost;
    FLineState = state;
    if (FProc && FProc->Started() && !FProc->Finished()) {
        if (state == TLineState::Lost)
            FProc->LineLost();
        else if (state == TLineState::Open)
            FProc->LineBack();
        else
            FProc->Abort(Now());
    }
    Refresh();
    FPump->Pump();
}

bool TfrmWizard::Stale() const
{
    return FLineState != TLineState::Open || std::chrono::steady_clock::now() - FLastReading >= StaleAfter;
}

TWizardStepPage* TfrmWizard::StepPage() const
{
    switch (currentId()) {
    case PageZero:
        return FZero;
    case PageSpan:
        return FSpan;
    case PageVerification:
        return FVerification;
    default:
        return nullptr;
    }
}

std::array<TWizardStepPage*, 3> TfrmWizard::StepPages() const { return {FZero, FSpan, FVerification}; }

// To the page of the run's step, once the run is under way: on, or back
// for a zero and span redone or a row taken again.
void TfrmWizard::Follow()
{
    if (!FProc || currentId() < PageSettings)
        return;
    const int page = PageFor(*FProc);
    if (page > currentId())
        next();
    while (page < currentId() && currentId() > PageSettings && visitedIds().size() > 1)
        back();
}

void TfrmWizard::Refresh()
{
    if (!FProc)
        return;
    FChangePoint->Follow();
    const bool bCaptured = NoteCaptures();
    if (FProc->Finished()) {
        if (!bHandedOver) {
            bHandedOver = true;
            // The end temperature, once the verdict is in and before the
            // record is kept; asked only where the start one was typed.
            if (FProc->Record().bComplete && FProc->Record().StartDeciCelsius)
                FProc->SetEndTemperature(AskEndTemperature(this));
            for (TWizardStepPage* page : StepPages())
                page->Clear();
            // Filled before it is shown, as its labels' heights follow their texts.
            FResult->Show(FProc->Record());
            Follow();
            FResult->FocusSaveReport();
            if (ApplyNote())
                if (const QString failure = Keep(); !failure.isEmpty())
                    ShowMessage(failure);
            emit RecordFinished(FProc->Record());
        }
        return;
    }
    // Filled again only when a row was taken: the operator's choice of a
    // row stays.
    if (FProc->Step() == TProcedureStep::Review && (bCaptured || !FResult->Reviewing()))
        FResult->ShowReview(FProc->Record(), FProc->Instruction());
    Follow();
    if (TWizardStepPage* page = StepPage())
        page->Show(*FProc, FProc->Paused() ? LineStateText(FStation.Line()) : QString(), Stale());
    AskZeroFar();
}

// Each capture confirmed on the verification page for a moment; true when
// there was one.
bool TfrmWizard::NoteCaptures()
{
    const auto& rows = FProc->Record().Rows;
    const bool bNew = FRowsSeen < rows.size();
    while (FRowsSeen < rows.size()) {
        FVerification->ConfirmCapture(rows[FRowsSeen++]);
    }
    return bNew;
}

// A zero reading far from 0 is a question, asked once for what it names;
// Yes calibrates zero on it all the same.
void TfrmWizard::AskZeroFar()
{
    if (bAsking)
        return;
    const auto& guard = FProc->Guard();
    if (!guard) {
        FAsked.reset();
        return;
    }
    if (guard->Kind != TGuardKind::ZeroFar || FAsked == *guard)
        return;
    FAsked = *guard;
    bAsking = true;
    const bool bYes = FDialogs->AskYesNoDefaultNo(this, CalibrationText(guard->Message));
    bAsking = false;
    // The box ran the event loop: the reading may have moved meanwhile.
    if (bYes && FProc && FProc->Guard() == FAsked)
        TakeAnyway();
}

void TfrmWizard::Capture()
{
    if (!FProc)
        return;
    if (auto why = FProc->Capture(Now()))
        if (TWizardStepPage* page = StepPage())
            page->ShowRefusal(*why);
    FPump->Pump();
    Refresh();
}

void TfrmWizard::TakeAnyway()
{
    if (!FProc)
        return;
    if (auto why = FProc->TakeAnyway(Now()))
        if (TWizardStepPage* page = StepPage())
            page->ShowRefusal(*why);
    FPump->Pump();
    Refresh();
}

void TfrmWizard::Retake(int planRow)
{
    if (!FProc || planRow < 0)
        return;
    if (auto why = FProc->Retake(std::size_t(planRow), Now()))
        return ShowMessage(CalibrationText(*why));
    FVerification->ClearStatus();
    Refresh();
}

void TfrmWizard::Conclude()
{
    if (!FProc)
        return;
    if (auto why = FProc->Conclude(Now()))
        ShowMessage(CalibrationText(*why));
    Refresh();
}

void TfrmWizard::Retry()
{
    if (FProc && FProc->Retry())
        if (TWizardStepPage* page = StepPage())
            page->ClearStatus();
    FPump->Pump();
    Refresh();
}

// Asked first: one click must not end a run. The record is then kept as
// incomplete.
void TfrmWizard::Abort()
{
    if (!FProc || FProc->Finished())
        return;
    if (!FDialogs->AskYesNoDefaultNo(this, tr("中止这次校准？记录将保存为“未完成”。")))
        return;
    if (FProc && !FProc->Finished())
        FProc->Abort(Now());
    Refresh();
}

void TfrmWizard::SetAutoAdvance(bool bAuto)
{
    for (TWizardStepPage* page : StepPages())
        page->SetAutoAdvance(bAuto);
    if (FProc)
        FProc->SetAutoAdvance(bAuto);
    Refresh();
}
