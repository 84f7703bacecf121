/*
 * Builds and checks TScaleRange values. Single() and FromIntervals() test intervals against the
 * module's limits and strictly increasing order, Preset() copies a fixed table, and EAt() picks
 * the division value for a load.
 */
#include "ScaleRange.h"

#include "CalibrationMessage.h"

#include <limits>

namespace scales {

namespace {

constexpr const char* Context = "TScaleRange";
constexpr std::int64_t MaxDivision = 0xFFFF;
constexpr std::int64_t MaxCapacity = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void Refuse(const char* source, std::vector<TCalibrationMessage> args = {})
{
    throw ECalibrationError(TCalibrationMessage(Context, source, std::move(args)));
}

// lastE and lastMax start at zero, so the first interval only has to meet the bounds. Each later
// one must raise both E and Max: {2, 6000} then {5, 15000} passes, but {5, 6000} after {2, 6000}
// does not.
void CheckIntervals(const std::vector<TInterval>& intervals)
{
    if (intervals.empty())
        Refuse(SCALES_TR_NOOP("TScaleRange", "没有分度值与最大秤量"));
    std::int64_t lastMax = 0;
    std::int32_t lastE = 0;
    for (const TInterval& i : intervals) {
        if (i.E < 1 || i.E > MaxDivision)
            Refuse(SCALES_TR_NOOP("TScaleRange", "分度值 %1 g 不在 1 到 65535 g 之间"), {TCalibrationMessage::Number(i.E)});
        if (i.Max < i.E || i.Max > MaxCapacity)
            Refuse(SCALES_TR_NOOP("TScaleRange", "最大秤量 %1 g 应在分度值 %2 g 到 2147483647 g 之间"),
                   {TCalibrationMessage::Number(i.Max), TCalibrationMessage::Number(i.E)});
        if (i.E <= lastE || i.Max <= lastMax)
            Refuse(SCALES_TR_NOOP("TScaleRange", "各段的分度值与最大秤量应依次增大"));
        lastE = i.E;
        lastMax = i.Max;
    }
}

// Any position other than 0 or 1 gives an empty list, which no range that passed CheckIntervals
// can equal.
std::vector<TInterval> PresetIntervals(std::int64_t index)
{
    switch (index) {
    case 0: return {{2, 6000}, {5, 15000}};
    case 1: return {{5, 15000}, {10, 30000}};
    default: return {};
    }
}

}  // namespace

TScaleRange::TScaleRange() : FIntervals{{10, 30000}} {}

// e is range-checked before the int32 cast, so the cast never truncates; CheckIntervals then holds
// max between e and the int32 maximum.
TScaleRange TScaleRange::Single(std::int64_t e, std::int64_t max)
{
    if (e < 1 || e > MaxDivision)
        Refuse(SCALES_TR_NOOP("TScaleRange", "分度值 %1 g 不在 1 到 65535 g 之间"), {TCalibrationMessage::Number(e)});
    TScaleRange r;
    r.FIntervals = {{std::int32_t(e), max}};
    CheckIntervals(r.FIntervals);
    return r;
}

TScaleRange TScaleRange::Preset(std::int64_t index)
{
    if (index < 0 || index >= PresetCount)
        Refuse(SCALES_TR_NOOP("TScaleRange", "常用分度值/最大秤量只有第 0 和第 1 项，没有第 %1 项"),
               {TCalibrationMessage::Number(index)});
    TScaleRange r;
    r.FIntervals = PresetIntervals(index);
    r.FPreset = int(index);
    return r;
}

TScaleRange TScaleRange::FromIntervals(std::vector<TInterval> intervals, int preset)
{
    CheckIntervals(intervals);
    if (preset < -1 || preset >= PresetCount)
        Refuse(SCALES_TR_NOOP("TScaleRange", "常用分度值/最大秤量只有第 0 和第 1 项，没有第 %1 项"),
               {TCalibrationMessage::Number(preset)});
    // A preset position must match its table exactly, element by element; -1 accepts any intervals
    // that passed CheckIntervals.
    if (preset >= 0 && intervals != PresetIntervals(preset))
        Refuse(SCALES_TR_NOOP("TScaleRange", "分度值与最大秤量不是第 %1 项常用设置的"), {TCalibrationMessage::Number(preset)});
    TScaleRange r;
    r.FIntervals = std::move(intervals);
    r.FPreset = preset;
    return r;
}

// Testing against both +Max and -Max uses the load's absolute value. With preset 0, 7000 g and
// -7000 g give 5, 3000 g gives 2, and 20000 g, beyond every Max, falls to LastE() = 5.
std::int32_t TScaleRange::EAt(std::int64_t load) const
{
    for (const TInterval& i : FIntervals) {
        if (load <= i.Max && load >= -i.Max)
            return i.E;
    }
    return LastE();
}

}  // namespace scales
