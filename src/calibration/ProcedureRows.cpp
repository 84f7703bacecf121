// TCalibrationProcedure: the verification rows, a row taken again, and the
// verdict.
#include "CalibrationProcedure.h"

#include "ProcedureHelpers.h"

#include <algorithm>

namespace scales {

using procedure::Message;
using procedure::UtcMs;

// Begins the rows afresh by clearing the row index, the place a retake returns to and any rows
// from an earlier pass, so a retried calibration records only new captures. An empty plan goes
// straight to a passing verdict, since Finish then finds no failed row and no repetition run.
void TCalibrationProcedure::StartRows(TCalTime now)
{
    FRow = 0;
    FResume.reset();
    FRecord.Rows.clear();
    if (FSetup.Plan.Empty()) {
        Finish(now);
        return;
    }
    EnterSettle(TProcedureStep::Verification);
    // With the change-point method, the zero's error before rounding is due before the first row:
    // no row, load 0, and the indication the empty check took.
    if (FSetup.bChangePoint)
        FDue = TBeforeRoundingDue{std::nullopt, 0, FRecord.EmptyAfterSpan.Indication, FSetup.Range.EAt(0)};
}

// Records a capture for plan row FRow, with its error and MPE from the plan's load, then either
// makes its error before rounding due or moves on through NextRow.
void TCalibrationProcedure::TakeRow(std::int32_t indication, TCalTime at, bool bOverload)
{
    const TPlanRow& plan = FSetup.Plan.Rows()[FRow];
    const TStabilityProgress& progress = FJudge.Progress();
    // The capture it replaces stays, marked; the auditor sees both.
    for (TVerificationRow& earlier : FRecord.Rows)
        if (earlier.PlanRow == std::int32_t(FRow))
            earlier.bRepeated = true;
    TVerificationRow row;
    row.Kind = plan.Kind;
    row.Corner = plan.Corner;
    row.Load = plan.Load;
    row.Indication = indication;
    // Error in grams, indication less load: load 2000 with indication 2001 gives 1.
    row.Error = std::int64_t(indication) - plan.Load;
    // The weighing test's rows at zero, the return to zero included, take
    // the MPE of a zero load: ±0.5 e, in service ±1 e.
    row.Mpe = TToleranceTable::For(FSetup.Range, FSetup.Class, FSetup.Kind, plan.Load);
    // An overloaded row fails whatever its error, and its spread and stable time are written as 0,
    // not taken from the stability progress.
    row.bPass = !bOverload && row.Mpe.Admits(row.Error);
    row.CaptureUtcMs = UtcMs(at);
    row.SpreadMilliE = bOverload ? 0 : progress.SpreadMilliE;
    row.StableMs = bOverload ? 0 : progress.StableFor.count();
    row.PlanRow = std::int32_t(FRow);
    row.bTakenAnyway = FAnyway;
    row.bOverload = bOverload;
    if (FSetup.Weights)
        row.Pieces = FSetup.Weights->Compose(plan.Load).value_or(std::vector<TWeightPiece>{});
    FRecord.Rows.push_back(row);
    FRecord.EndUtcMs = UtcMs(at);
    // As after any reading taken, the next row waits for the platform to move away from this
    // indication.
    FLastTaken = indication;
    FMoved = false;
    // An overloaded row has failed; there is no rounding to look behind.
    if (FSetup.bChangePoint && !bOverload) {
        // Due for the row just pushed, so SetBeforeRounding writes into it; the plan does not
        // advance until that result arrives.
        FDue = TBeforeRoundingDue{FRecord.Rows.size() - 1, plan.Load, indication, FSetup.Range.EAt(plan.Load)};
        return;
    }
    NextRow(at);
}

void TCalibrationProcedure::NextRow(TCalTime at)
{
    // After a retake, control goes back to the saved place, not to the row after the retaken one;
    // a saved place equal to the plan's size lands in Review.
    if (FResume) {
        FRow = *FResume;
        FResume.reset();
    } else {
        ++FRow;
    }
    if (FRow < FSetup.Plan.Size()) {
        EnterSettle(TProcedureStep::Verification);
    } else if (FSetup.bReviewBeforeVerdict) {
        FStep = TProcedureStep::Review;
        FGuard.reset();
    } else {
        Finish(at);
    }
}

bool TCalibrationProcedure::MayRetake(std::size_t row) const
{
    // A retake needs an existing capture of that plan row to replace, and is refused while an
    // error before rounding is due, so that result cannot land on the wrong row.
    if ((FStep != TProcedureStep::Verification && FStep != TProcedureStep::Review) || FPaused || FStopped || FDue)
        return false;
    return std::any_of(FRecord.Rows.begin(), FRecord.Rows.end(),
                       [row](const TVerificationRow& r) { return r.PlanRow == std::int32_t(row); });
}

std::optional<TCalibrationMessage> TCalibrationProcedure::Retake(std::size_t row, TCalTime now)
{
    if (FStep != TProcedureStep::Verification && FStep != TProcedureStep::Review)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "只能在结论之前重测"));
    if (FPaused)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "串口已断开，等它恢复后再记录"));
    if (FDue)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请先测完化整前误差"));
    if (!MayRetake(row))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "第 %1 行还没有记录，不能重测"),
                       {TCalibrationMessage::Number((long long)row + 1)});
    // Only the first retake saves where to return, so a second retake before the first is done
    // keeps the original place.
    if (!FResume)
        FResume = FStep == TProcedureStep::Review ? FSetup.Plan.Size() : FRow;
    FRow = row;
    FRecord.EndUtcMs = UtcMs(now);
    // The load may already be on: a retake is the operator's own choice.
    FMoved = true;
    EnterSettle(TProcedureStep::Verification);
    return std::nullopt;
}

bool TCalibrationProcedure::CancelRetake()
{
    // Goes back to the saved place without a capture; returns false when there is no saved place
    // or an error before rounding is still due.
    if (!FResume || FStep != TProcedureStep::Verification || FDue)
        return false;
    FRow = *FResume;
    FResume.reset();
    if (FRow < FSetup.Plan.Size()) {
        EnterSettle(TProcedureStep::Verification);
    } else {
        FStep = TProcedureStep::Review;
        FGuard.reset();
    }
    return true;
}

std::optional<TCalibrationMessage> TCalibrationProcedure::Conclude(TCalTime now)
{
    if (FStep != TProcedureStep::Review)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "还有检定点没有记录"));
    Finish(now);
    return std::nullopt;
}

// The last run of repetition rows in the plan, each by its latest capture:
// the spread of their readings within the MPE at the heaviest of them.
std::optional<TRepeatability> TCalibrationProcedure::RepeatabilityOfRows() const
{
    const auto& plan = FSetup.Plan.Rows();
    std::size_t end = plan.size();
    // Finds the last run of repetition rows as [begin, end): for kinds other, Repeat, Repeat,
    // Repeat, other, end stops at 4 and begin at 1.
    while (end > 0 && plan[end - 1].Kind != TRowKind::Repeat)
        --end;
    if (end == 0)
        return std::nullopt;
    std::size_t begin = end;
    while (begin > 0 && plan[begin - 1].Kind == TRowKind::Repeat)
        --begin;
    std::optional<std::int32_t> low, high;
    std::int64_t load = 0;
    for (const TVerificationRow& r : FRecord.Rows) {
        // Captures replaced by a retake are skipped, so each plan row counts once.
        if (r.bRepeated || r.PlanRow < std::int32_t(begin) || r.PlanRow >= std::int32_t(end))
            continue;
        low = std::min(low.value_or(r.Indication), r.Indication);
        high = std::max(high.value_or(r.Indication), r.Indication);
        load = std::max(load, r.Load);
    }
    if (!low)
        return std::nullopt;
    TRepeatability rep;
    rep.Load = load;
    rep.Spread = std::int64_t(*high) - *low;
    rep.Mpe = TToleranceTable::For(FSetup.Range, FSetup.Class, FSetup.Kind, load);
    // Kept in integers because the MPE counts half divisions: with HalfE 3 and E 10, a spread of
    // 15 g passes and 16 g fails.
    rep.bPass = 2 * rep.Spread <= std::int64_t(rep.Mpe.HalfE) * rep.Mpe.E;
    return rep;
}

void TCalibrationProcedure::Finish(TCalTime now)
{
    const bool rowsPass = std::all_of(FRecord.Rows.begin(), FRecord.Rows.end(),
                                      [](const TVerificationRow& r) { return r.bRepeated || r.bPass; });
    FRecord.Repeatability = RepeatabilityOfRows();
    // When no repetition row is in the plan or none was captured, repeatability is not judged and
    // cannot fail the verdict.
    const bool repeatPass = !FRecord.Repeatability || FRecord.Repeatability->bPass;
    FRecord.Verdict = rowsPass && repeatPass ? TVerdict::Pass : TVerdict::Fail;
    FRecord.bComplete = true;
    FRecord.EndUtcMs = UtcMs(now);
    FGuard.reset();
    FResume.reset();
    FStep = TProcedureStep::Finished;
}

}  // namespace scales
