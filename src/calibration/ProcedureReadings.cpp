// TCalibrationProcedure: what the readings do, the guards, and the checks.
#include "CalibrationProcedure.h"

#include "ProcedureHelpers.h"

#include <algorithm>

namespace scales {

using procedure::Message;
using procedure::UtcMs;

namespace {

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
    case TProcedureStep::EmptyCheck:
    case TProcedureStep::Verification:
        return !FStopped && !FPaused && !FDue;
    default:
        return false;
    }
}

// The checks after a calibration decide nothing the operator chooses, so
// they go on by themselves with auto-advance off too: one press a step.
bool TCalibrationProcedure::IsCheck() const
{
    return FStep == TProcedureStep::ZeroCheck || FStep == TProcedureStep::SpanCheck ||
           FStep == TProcedureStep::EmptyCheck;
}

std::int64_t TCalibrationProcedure::ApproachBand(std::int64_t load) const
{
    return TCalibrationGuards::PointBandMg(FSetup.Range, FSetup.Class, FSetup.Kind, load) / 1000;
}

// Near zero for a repetition: what an emptied platform reads, and below
// half the load whatever it is.
std::int64_t TCalibrationProcedure::LiftBand(std::int64_t load) const
{
    return std::min(ApproachBand(0), load / 2);
}

bool TCalibrationProcedure::AwaitingLift() const
{
    return FStep == TProcedureStep::Verification && !FLifted &&
           FSetup.Plan.Rows()[FRow].Kind == TRowKind::Repeat;
}

void TCalibrationProcedure::Reading(const TReading& reading, TCalTime received)
{
    if (!Started() || Finished() || FPaused)
        return;
    const std::int64_t e = FJudge.Division();
    if (FLastTaken && (!reading.bStable || Magnitude(std::int64_t(reading.Weight) - *FLastTaken) > e))
        FMoved = true;
    if (FGuard && Magnitude(std::int64_t(reading.Weight) - FGuard->Reading) > e)
        FGuard.reset();  // the platform changed: judged afresh
    if (AwaitingLift() && Magnitude(reading.Weight) <= LiftBand(FSetup.Plan.Rows()[FRow].Load))
        FLifted = true;
    FJudge.Feed(reading, received);
    if (!WaitsForReading() || WatchOverload(reading, received) || !FJudge.Stable())
        return;
    Consider(received);
}

// An overload at a row is that row's result: once it has lasted the
// stability window it is taken as a failed row (auto-advance on), and
// once only until a reading that is not overloaded.
bool TCalibrationProcedure::WatchOverload(const TReading& reading, TCalTime received)
{
    if (FStep != TProcedureStep::Verification)
        return false;
    if (!TCalibrationGuards::IsOverload(FSetup.Range, reading)) {
        FOverloadSince.reset();
        FOverloadTaken = false;
        return false;
    }
    if (!FOverloadSince)
        FOverloadSince = received;
    if (FSetup.bAutoAdvance && !FOverloadTaken && !AwaitingLift() && received - *FOverloadSince >= FJudge.Window()) {
        FOverloadTaken = true;
        TakeRow(reading.Weight, received, true);
    }
    return true;
}

std::optional<TGuardFinding> TCalibrationProcedure::GuardFor(std::int32_t settled) const
{
    switch (FStep) {
    case TProcedureStep::ZeroEmpty: return TCalibrationGuards::BeforeZero(FSetup.Range, settled);
    case TProcedureStep::SpanLoad:
        return TCalibrationGuards::BeforeSpan(FSetup.TestWeight, FSetup.SpanBandPercent, settled);
    case TProcedureStep::Verification:
        return TCalibrationGuards::AtPoint(FSetup.Range, FSetup.Class, FSetup.Kind, FSetup.Plan.Rows()[FRow].Load,
                                           settled);
    default: return std::nullopt;
    }
}

// A stable window: a check judges it; a step that waits for a load names
// a contradicting reading, or takes it by itself, once the platform has
// changed since the last reading taken (and for a repetition, the load
// was lifted).
void TCalibrationProcedure::Consider(TCalTime at)
{
    const std::int32_t settled = *FJudge.Settled();
    if (FStep == TProcedureStep::ZeroCheck || FStep == TProcedureStep::SpanCheck) {
        Take(settled, at);
        return;
    }
    if (FStep == TProcedureStep::EmptyCheck) {
        // Judged once the test weight is off: within the zero-setting range,
        // or anywhere off it when zero was taken on purpose far from 0. A
        // reading below zero is no weight still on: a zero taken with a load
        // on reads so, by more than the range once the span scaled it.
        const bool off =
            FRecord.Zero.bTakenAnyway
                ? TCalibrationGuards::BeforeSpan(FSetup.TestWeight, FSetup.SpanBandPercent, settled).has_value()
                : settled < 0 || TCalibrationGuards::WithinZeroRange(FSetup.Range, settled);
        if (off)
            TakeEmptyCheck(settled, at);
        return;
    }
    if (!FMoved || AwaitingLift())
        return;
    if (auto guard = GuardFor(settled)) {
        FGuard = std::move(guard);
        return;
    }
    if (FSetup.bAutoAdvance)
        Take(settled, at);
}

std::optional<TCalibrationMessage> TCalibrationProcedure::Capture(TCalTime now)
{
    if (FPaused)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "串口已断开，等它恢复后再记录"));
    if (!WaitsForReading())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "现在不需要记录读数"));
    const auto& latest = FJudge.Latest();
    if (FStep == TProcedureStep::Verification && latest && TCalibrationGuards::IsOverload(FSetup.Range, *latest) &&
        !AwaitingLift()) {
        FOverloadTaken = true;
        TakeRow(latest->Weight, now, true);
        return std::nullopt;
    }
    if (!FJudge.Stable() || !latest)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "读数尚未稳定"));
    if (AwaitingLift())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "请取下砝码，再放上"));
    const std::int32_t settled = *FJudge.Settled();
    if (FStep == TProcedureStep::EmptyCheck && !FRecord.Zero.bTakenAnyway && settled >= 0 &&
        !TCalibrationGuards::WithinZeroRange(FSetup.Range, settled))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "读数 %1 g：请取下砝码，清空秤台"),
                       {TCalibrationMessage::Number(settled)});
    if (auto guard = GuardFor(settled)) {
        FGuard = std::move(guard);
        return FGuard->Message;
    }
    Take(settled, now);
    return std::nullopt;
}

std::optional<TCalibrationMessage> TCalibrationProcedure::TakeAnyway(TCalTime now)
{
    if (FPaused)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "串口已断开，等它恢复后再记录"));
    if (!FGuard || !WaitsForReading())
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "现在没有需要确认的读数"));
    const std::int32_t reading = FGuard->Reading;
    FGuard.reset();
    FAnyway = true;
    Take(reading, now);
    FAnyway = false;
    return std::nullopt;
}

std::optional<TCalibrationMessage> TCalibrationProcedure::WaitReason() const
{
    if (!WaitsForReading() || FGuard)
        return std::nullopt;
    const auto& latest = FJudge.Latest();
    // An overload never settles: said at every step, so a span weight that
    // reads over Max (a zero taken with a load on) does not wait in silence.
    if (latest && TCalibrationGuards::IsOverload(FSetup.Range, *latest))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "超载：读数 %1 g，超过最大秤量加 9 个分度值（%2 g）"),
                       {TCalibrationMessage::Number(latest->Weight), TCalibrationMessage::Number(FSetup.Range.Limit())});
    return FJudge.WaitReason();
}

void TCalibrationProcedure::Take(std::int32_t i, TCalTime at)
{
    FLastTaken = i;
    FMoved = false;
    FRecord.EndUtcMs = UtcMs(at);
    switch (FStep) {
    case TProcedureStep::ZeroEmpty:
        FRecord.Zero.Before = i;
        FRecord.Zero.bTakenAnyway = FAnyway;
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
            Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "零点检查：读数 %1 g，应在 0 ± %2 g 以内。请清空秤台，按 重试 再检查"),
                         {TCalibrationMessage::Number(i), TCalibrationMessage::Plain(GramsText(half.Milligrams()))}));
        }
        break;
    }
    case TProcedureStep::SpanLoad:
        FRecord.Span.Before = i;
        FRecord.Span.bTakenAnyway = FAnyway;
        FStep = TProcedureStep::SpanCommand;
        Request(TCalibrationCommand::CalibrateSpan, std::int32_t(FSetup.TestWeight));
        break;
    case TProcedureStep::SpanCheck: {
        const TMpe half{FSetup.Range.EAt(FSetup.TestWeight), 1};
        FRecord.Span.After = i;
        FRecord.Span.bChecked = true;
        FRecord.Span.bPass = half.Admits(std::int64_t(i) - FSetup.TestWeight);
        if (FRecord.Span.bPass) {
            EnterSettle(TProcedureStep::EmptyCheck);
        } else {
            Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure", "满重检查：读数 %1 g，应在 %2 ± %3 g 以内。请检查砝码，按 重试 再检查"),
                         {TCalibrationMessage::Number(i), TCalibrationMessage::Number(FSetup.TestWeight),
                          TCalibrationMessage::Plain(GramsText(half.Milligrams()))}));
        }
        break;
    }
    case TProcedureStep::EmptyCheck:
        TakeEmptyCheck(i, at);
        break;
    case TProcedureStep::Verification:
        TakeRow(i, at, false);
        break;
    default:
        break;
    }
}

void TCalibrationProcedure::TakeEmptyCheck(std::int32_t i, TCalTime at)
{
    const TMpe half = TToleranceTable::ZeroReturn(FSetup.Range);
    FLastTaken = i;
    FMoved = true;  // a first row at 0 may take the same empty platform
    FRecord.EmptyAfterSpan = {true, i, half.Admits(i), UtcMs(at)};
    if (FRecord.EmptyAfterSpan.bPass) {
        StartRows(at);
        return;
    }
    Stop(Message(SCALES_TR_NOOP("TCalibrationProcedure",
                                "清空秤台后读数 %1 g，应在 0 ± %2 g 以内：零点校准时秤台上可能有东西。请清空秤台，按 重试 重新零点校准和满重校准"),
                 {TCalibrationMessage::Number(i), TCalibrationMessage::Plain(GramsText(half.Milligrams()))}));
}

}  // namespace scales
