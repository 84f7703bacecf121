// TCalibrationProcedure: what the readings do, the rows and the verdict.
#include "CalibrationProcedure.h"

#include <algorithm>

namespace scales {

namespace {

constexpr const char* Context = "TCalibrationProcedure";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

std::int64_t UtcMs(TCalTime t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::int64_t Magnitude(std::int64_t v)
{
    return v < 0 ? -v : v;
}

}  // namespace

bool TCalibrationProcedure::WaitsForReading() const
{
    switch (FStep) {
    case TProcedureStep::ZeroEmpty:
    case TProcedureStep::ZeroCheck:
    case TProcedureStep::SpanLoad:
    case TProcedureStep::SpanCheck:
    case TProcedureStep::Verification:
        return !FStopped && !FPaused;
    default:
        return false;
    }
}

std::int64_t TCalibrationProcedure::ApproachBand(std::int64_t load) const
{
    return std::max<std::int64_t>(FSetup.Range.Max() / 20, 10 * std::int64_t(FSetup.Range.EAt(load)));
}

void TCalibrationProcedure::Reading(const TReading& reading, TCalTime received)
{
    if (!Started() || Finished() || FPaused)
        return;
    if (FLastTaken && (!reading.bStable || Magnitude(std::int64_t(reading.Weight) - *FLastTaken) > FJudge.Division()))
        FMoved = true;
    FJudge.Feed(reading, received);
    if (WaitsForReading() && FSetup.bAutoAdvance && FJudge.Stable() && MayTakeByItself(reading))
        Take(reading, received);
}

bool TCalibrationProcedure::MayTakeByItself(const TReading& reading) const
{
    switch (FStep) {
    case TProcedureStep::ZeroEmpty:  // any stable reading: the zero error is what is being corrected
    case TProcedureStep::ZeroCheck:  // the judge started afresh at the answer
    case TProcedureStep::SpanCheck:
        return true;
    default: {
        const std::int64_t load = *ExpectedLoad();
        return FMoved && Magnitude(std::int64_t(reading.Weight) - load) <= ApproachBand(load);
    }
    }
}

std::optional<TCalibrationMessage> TCalibrationProcedure::Capture(TCalTime now)
{
    if (FPaused)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "串口已断开，等它恢复后再记录"));
    if (!WaitsForReading())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "现在不需要记录读数"));
    if (!FJudge.Stable() || !FJudge.Latest())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "读数尚未稳定"));
    Take(*FJudge.Latest(), now);
    return std::nullopt;
}

void TCalibrationProcedure::Take(const TReading& reading, TCalTime at)
{
    const std::int32_t i = reading.Weight;
    FLastTaken = i;
    FMoved = false;
    FRecord.EndUtcMs = UtcMs(at);
    switch (FStep) {
    case TProcedureStep::ZeroEmpty:
        FRecord.Zero.Before = i;
        FStep = TProcedureStep::ZeroCommand;
        Request(TCalibrationCommand::CalibrateZero, 0);
        break;
    case TProcedureStep::ZeroCheck: {
        const TMpe half = TToleranceTable::ZeroReturn(FSetup.Range);
        FRecord.Zero.After = i;
        FRecord.Zero.bChecked = true;
        FRecord.Zero.bPass = half.Admits(i);
        if (FRecord.Zero.bPass) {
            EnterSettle(TProcedureStep::SpanLoad);
        } else {
            Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "零点检查：读数 %1 g，应在 0 ± %2 g 以内"),
                         {TCalibrationMessage::Number(i), TCalibrationMessage::Plain(GramsText(half.Milligrams()))}));
        }
        break;
    }
    case TProcedureStep::SpanLoad:
        FRecord.Span.Before = i;
        FStep = TProcedureStep::SpanCommand;
        Request(TCalibrationCommand::CalibrateSpan, std::int32_t(FSetup.TestWeight));
        break;
    case TProcedureStep::SpanCheck: {
        const TMpe half{FSetup.Range.EAt(FSetup.TestWeight), 1};
        FRecord.Span.After = i;
        FRecord.Span.bChecked = true;
        FRecord.Span.bPass = half.Admits(std::int64_t(i) - FSetup.TestWeight);
        if (FRecord.Span.bPass) {
            StartRows(at);
        } else {
            Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "满重检查：读数 %1 g，应在 %2 ± %3 g 以内"),
                         {TCalibrationMessage::Number(i), TCalibrationMessage::Number(FSetup.TestWeight),
                          TCalibrationMessage::Plain(GramsText(half.Milligrams()))}));
        }
        break;
    }
    case TProcedureStep::Verification:
        TakeRow(reading, at);
        break;
    default:
        break;
    }
}

void TCalibrationProcedure::StartRows(TCalTime now)
{
    FRow = 0;
    FRecord.Rows.clear();
    if (FSetup.Plan.Empty()) {
        Finish(now);
        return;
    }
    EnterSettle(TProcedureStep::Verification);
}

void TCalibrationProcedure::TakeRow(const TReading& reading, TCalTime at)
{
    const TPlanRow& plan = FSetup.Plan.Rows()[FRow];
    const TStabilityProgress& progress = FJudge.Progress();
    TVerificationRow row;
    row.Kind = plan.Kind;
    row.Corner = plan.Corner;
    row.Load = plan.Load;
    row.Indication = reading.Weight;
    row.Error = std::int64_t(reading.Weight) - plan.Load;
    row.Mpe = plan.Kind == TRowKind::ZeroReturn
                  ? TToleranceTable::ZeroReturn(FSetup.Range)
                  : TToleranceTable::For(FSetup.Range, FSetup.Class, FSetup.Kind, plan.Load);
    row.bPass = row.Mpe.Admits(row.Error);
    row.CaptureUtcMs = UtcMs(at);
    row.SpreadMilliE = progress.SpreadMilliE;
    row.StableMs = progress.StableFor.count();
    FRecord.Rows.push_back(row);

    // The repeatability rows together, once the last of a run is in: the
    // spread of their readings within the MPE at the heaviest of them.
    const bool lastRepeat = plan.Kind == TRowKind::Repeat &&
                            (FRow + 1 == FSetup.Plan.Size() || FSetup.Plan.Rows()[FRow + 1].Kind != TRowKind::Repeat);
    if (lastRepeat) {
        std::int32_t low = reading.Weight, high = reading.Weight;
        std::int64_t load = plan.Load;
        for (auto it = FRecord.Rows.rbegin(); it != FRecord.Rows.rend() && it->Kind == TRowKind::Repeat; ++it) {
            low = std::min(low, it->Indication);
            high = std::max(high, it->Indication);
            load = std::max(load, it->Load);
        }
        TRepeatability r;
        r.Load = load;
        r.Spread = std::int64_t(high) - low;
        r.Mpe = TToleranceTable::For(FSetup.Range, FSetup.Class, FSetup.Kind, load);
        r.bPass = 2 * r.Spread <= std::int64_t(r.Mpe.HalfE) * r.Mpe.E;
        FRecord.Repeatability = r;
    }

    if (++FRow >= FSetup.Plan.Size()) {
        Finish(at);
        return;
    }
    EnterSettle(TProcedureStep::Verification);
}

void TCalibrationProcedure::Finish(TCalTime now)
{
    const bool rowsPass = std::all_of(FRecord.Rows.begin(), FRecord.Rows.end(),
                                      [](const TVerificationRow& r) { return r.bPass; });
    const bool repeatPass = !FRecord.Repeatability || FRecord.Repeatability->bPass;
    FRecord.Verdict = rowsPass && repeatPass ? TVerdict::Pass : TVerdict::Fail;
    FRecord.bComplete = true;
    FRecord.EndUtcMs = UtcMs(now);
    FStep = TProcedureStep::Finished;
}

}  // namespace scales
