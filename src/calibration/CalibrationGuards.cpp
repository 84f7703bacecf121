/*
 * Checks whether a settled reading contradicts what a zero, span or verification step expects. The
 * comparisons cross-multiply in 64-bit integers, so nothing is rounded by division. Each check
 * returns nullopt when the reading fits, otherwise a finding from Finding holding the expected
 * grams, the reading, the allowed band in milligrams and the operator's message.
 */
#include "CalibrationGuards.h"

#include <algorithm>

namespace scales {

namespace {

constexpr const char* Context = "TCalibrationGuards";

std::int64_t Magnitude(std::int64_t v)
{
    return v < 0 ? -v : v;
}

TGuardFinding Finding(TGuardKind kind, std::int64_t expected, std::int32_t reading, std::int64_t bandMg)
{
    using TM = TCalibrationMessage;
    TGuardFinding f{kind, expected, reading, bandMg, {}};
    // A zero finding shows the reading and the band; any other kind shows the expected weight and
    // the reading.
    if (kind == TGuardKind::ZeroFar)
        f.Message = TM(Context,
                       SCALES_TR_NOOP("TCalibrationGuards",
                                      "读数 %1 g，离零点超过最大秤量的 20 %（%2 g）：秤台上可能还有东西。仍然零点校准？"),
                       {TM::Number(reading), TM::Plain(GramsText(bandMg))});
    else
        f.Message = TM(Context, SCALES_TR_NOOP("TCalibrationGuards", "应为 %1 g，读数 %2 g：请检查砝码"),
                       {TM::Number(expected), TM::Number(reading)});
    return f;
}

}  // namespace

bool TCalibrationGuards::WithinZeroRange(const TScaleRange& range, std::int64_t grams)
{
    // 5·|g| ≤ Max means |g| ≤ 20 % of Max: with Max 3000 g, 600 g passes (3000) and 601 g fails
    // (3005).
    return 5 * Magnitude(grams) <= range.Max();
}

std::optional<TGuardFinding> TCalibrationGuards::BeforeZero(const TScaleRange& range, std::int32_t settled)
{
    if (WithinZeroRange(range, settled))
        return std::nullopt;
    return Finding(TGuardKind::ZeroFar, 0, settled, ZeroRangeMg(range));
}

std::optional<TGuardFinding> TCalibrationGuards::BeforeSpan(std::int64_t testWeight, std::int32_t percent,
                                                             std::int32_t settled)
{
    // 100·|settled − w| ≤ percent·w, bounds inside: for a 2000 g weight at 5 %, 2100 g passes and
    // 2101 g fails.
    if (100 * Magnitude(settled - testWeight) <= std::int64_t(percent) * testWeight)
        return std::nullopt;
    return Finding(TGuardKind::SpanOffBand, testWeight, settled, SpanBandMg(testWeight, percent));
}

std::int64_t TCalibrationGuards::PointBandMg(const TScaleRange& range, TAccuracyClass c, TVerificationKind kind,
                                             std::int64_t load)
{
    // Max·10 mg is 1 % of Max in grams; 10 MPE is also in milligrams.
    return std::max(10 * TToleranceTable::For(range, c, kind, load).Milligrams(), range.Max() * 10);
}

std::optional<TGuardFinding> TCalibrationGuards::AtPoint(const TScaleRange& range, TAccuracyClass c,
                                                          TVerificationKind kind, std::int64_t load,
                                                          std::int32_t settled)
{
    const std::int64_t band = PointBandMg(range, c, kind, load);
    // The gram difference is scaled by 1000 to milligrams before it is compared with the band.
    if (1000 * Magnitude(settled - load) <= band)
        return std::nullopt;
    return Finding(TGuardKind::PointFar, load, settled, band);
}

bool TCalibrationGuards::IsOverload(const TScaleRange& range, const TReading& reading)
{
    // Either the module's own overload status or a weight above the range's limit counts.
    return reading.Status == u'O' || reading.Weight > range.Limit();
}

}  // namespace scales
