/*
 * Simulates the load-cell board. Raw works out the converter's unfiltered value from the load, its
 * corner, the configured errors, drift and creep. Sample advances time one 10 ms step at a time,
 * adds noise and shake, and runs a first-order filter into FFiltered. Reading turns the filtered
 * value into a status and a rounded weight through calibration (FCalZero, FGain), zero and tare,
 * and Apply carries out command frames on that same state. Creep decays over the time between
 * Sample calls, and drift grows with the time since construction.
 */
#include "ScaleModel.h"

#include "CommandFrame.h"
#include "ReplyParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modulesim {

using std::chrono::milliseconds;

namespace {

// The record's six digits.
constexpr long MaxShown = 999999;
// Clamping net / d to this before lround keeps huge values from overflowing long. After
// multiplying by d they still land beyond MaxShown and are clamped again.
constexpr double LongestShown = 2.0 * MaxShown;  // in divisions

constexpr int MaxFilter = 9;

}  // namespace

TScale::TScale(double load, Clock::time_point now, const TScaleErrors& errors)
    : FErrors(errors), FLoad(load), FStart(now), FNoiseRandom(errors.Seed), FNow(now)
{
    // Setting the lag equal to its target makes the creep term FCreepLag - Creep / 100 * load zero
    // at the start.
    FCreepLag = FErrors.Creep / 100 * EffectiveLoad();  // settled at the start
    FFiltered = Raw();
}

double TScale::EffectiveLoad() const
{
    return FCorner > 0 ? FLoad * (1 + FErrors.CornerError[std::size_t(FCorner - 1)] / 100) : FLoad;
}

double TScale::Raw() const
{
    const double load = EffectiveLoad();
    const double max = double(FCapacity);
    // This is a parabola that is zero at 0 and at capacity and peaks at half of it. Example:
    // Nonlinearity 1, capacity 30000 and load 15000 give 4 * 0.01 * 15000 * 15000 / 30000 = 300 g,
    // which is 1% of capacity.
    const double bend = FErrors.Nonlinearity == 0 ? 0 : 4 * FErrors.Nonlinearity / 100 * load * (max - load) / max;
    const double minutes = std::chrono::duration<double, std::ratio<60>>(FNow - FStart).count();
    const double creep = FCreepLag - FErrors.Creep / 100 * load;
    return (load * (1 + FErrors.SpanError / 100) + bend) * FSensitivity + FDrift + FErrors.ZeroError +
           FErrors.DriftRate * minutes + creep;
}

void TScale::Sample(Clock::time_point now)
{
    if (FErrors.Creep != 0) {
        const double seconds = std::chrono::duration<double>(now - FNow).count();
        const double target = FErrors.Creep / 100 * EffectiveLoad();
        // The lag closes the gap to its target exponentially, to about 37% after one CreepTime.
        // Example: Creep 1 and a load changed from 0 to 1000 give target 10 with the lag at 0, so
        // Raw is 10 g short at first.
        FCreepLag = target + (FCreepLag - target) * std::exp(-seconds / FErrors.CreepTime);
    }
    FNow = now;
    if (FErrors.Noise > 0)
        FNoiseNow = FErrors.Noise * FNoiseShape(FNoiseRandom);
    double raw = Raw();
    if (now < FShakeUntil)
        raw += FNoise(FRandom) * (20 * FDivision + 0.02 * std::fabs(FLoad) * FSensitivity);
    // Filter 0 passes raw straight through, the default 3 moves 1/7 of the gap each sample, and 9
    // moves 1/19.
    const double alpha = 1.0 / (1 + 2 * FFilter);
    FFiltered += (raw - FFiltered) * alpha;
}

void TScale::Shake(Clock::time_point until)
{
    FShakeUntil = std::max(FShakeUntil, until);
}

TReading TScale::Reading() const
{
    const double gross = Gross() - FZero;
    const double net = gross - FTare;
    const int d = DivisionFor(gross);
    // Clamped before rounding: six digits show, and lround must not overflow.
    const long shown = std::clamp(std::lround(std::clamp(net / d, -LongestShown, LongestShown)) * d, -MaxShown, MaxShown);

    char status;
    // Order of precedence: the busy status from calibration or reset, debug, the forced letter,
    // overload beyond capacity plus 9 divisions, then U while shaking or while the filter lags raw
    // by half a division or more in calibrated grams.
    if (FNow < FBusyUntil)
        status = FBusyStatus;
    else if (FDebug)
        status = 'D';
    else if (FForced)
        status = FForced;
    else if (gross > FCapacity + 9.0 * d)
        status = 'O';
    else if (FNow < FShakeUntil || std::fabs(Raw() - FFiltered) / FGain >= 0.5 * d)
        status = 'U';
    else
        status = 'S';
    return {status, shown};
}

std::string TScale::Record() const
{
    const TReading r = Reading();
    char text[32];  // room for any long; the reading is clamped to six digits
    std::snprintf(text, sizeof text, "W%c%c%06ld\r\n", r.Status, r.Weight < 0 ? '-' : '+', std::labs(r.Weight));
    return std::string(text, scales::WeightRecordSize);
}

bool TScale::Apply(std::uint8_t code, std::int32_t param, Clock::time_point now)
{
    // Division, preset and filter use only the low 16 bits; capacity, span calibration and
    // protocol use the whole parameter.
    const std::int32_t p16 = param & 0xFFFF;
    switch (code) {
    case scales::cmdZero:
        FZero = Gross();
        FTare = 0;
        return true;
    case scales::cmdTare:
        FTare = Gross() - FZero;
        return true;
    case scales::cmdSetDivision:
        if (p16 <= 0)
            return false;
        FDivision = p16;
        // Setting a single division or a capacity ends a two-interval preset, so DivisionFor
        // returns FDivision everywhere.
        FSplitAt = 0;
        return true;
    case scales::cmdSetCapacity:
        if (param <= 0)
            return false;
        FCapacity = param;
        FSplitAt = 0;
        return true;
    case scales::cmdCalibrateZero:  // the present load is the new zero
        FCalZero = FFiltered;
        FZero = FTare = 0;
        Busy('C', now + milliseconds(500));
        return true;
    case scales::cmdCalibrateSpan: {  // the present load is a test weight of param grams
        if (param <= 0)
            return false;
        // The gain is the filtered value above the calibrated zero per gram. Example: FCalZero
        // 100, FFiltered 10100 and param 10000 give gain 1. A gain of 1e-6 or less, negative
        // included, is refused.
        const double gain = (FFiltered - FCalZero) / param;
        if (gain <= 1e-6)
            return false;
        FGain = gain;
        Busy('C', now + milliseconds(500));
        return true;
    }
    case scales::cmdSetPreset:  // 6/15 kg 2/5 g, or 15/30 kg 5/10 g
        if (p16 == 0) {
            FSplitAt = 6000, FDivisionLow = 2, FCapacity = 15000, FDivision = 5;
        } else if (p16 == 1) {
            FSplitAt = 15000, FDivisionLow = 5, FCapacity = 30000, FDivision = 10;
        } else {
            return false;
        }
        return true;
    case scales::cmdSetProtocol:
        if (param < 0 || param > MaxProtocol)
            return false;
        FProtocol = param;
        return true;
    case scales::cmdDebug:
        // The parameter is ignored; each frame toggles debug.
        FDebug = !FDebug;
        return true;
    case scales::cmdReset:  // what is not kept in the board's memory starts again
        FZero = FTare = 0;
        FDebug = false;
        // Setting the filter to Raw makes the reading jump to the present value instead of
        // settling toward it.
        FFiltered = Raw();
        Busy('I', now + milliseconds(1000));
        return true;
    case scales::cmdSetFilter:
        // p16 is masked to 16 bits and cannot be negative, so only the upper limit is checked.
        if (p16 > MaxFilter)
            return false;
        FFilter = p16;
        return true;
    case scales::cmdReadWeight:
        return true;
    default:
        return false;
    }
}

int TScale::DivisionFor(double gross) const
{
    // Under a preset, a gross value within plus or minus FSplitAt uses the finer division: preset
    // 0 shows 2 g steps up to 6000 g and 5 g steps above.
    return FSplitAt > 0 && std::fabs(gross) <= FSplitAt ? FDivisionLow : FDivision;
}

void TScale::Busy(char status, Clock::time_point until)
{
    FBusyStatus = status;
    FBusyUntil = until;
}

}  // namespace modulesim
