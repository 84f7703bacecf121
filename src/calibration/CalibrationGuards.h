// The rules that keep a wrong weight from calibrating or recording
// silently: each compares the settled reading with what the step expects
// and names a contradiction. The procedure then takes nothing until the
// operator either mends it or takes the reading on purpose.
#pragma once

#include "CalibrationMessage.h"
#include "ReplyParser.h"
#include "ScaleRange.h"
#include "ToleranceTable.h"

#include <cstdint>
#include <optional>

namespace scales {

enum class TGuardKind {
    ZeroFar,      // before zero calibration: further from 0 than 20 % of Max (ask)
    SpanOffBand,  // before span calibration: outside the band around the test weight
    PointFar,     // a verification reading far from the asked load
};

// A reading a guard refuses, with what it names.
struct TGuardFinding {
    TGuardKind Kind = TGuardKind::PointFar;
    std::int64_t Expected = 0;   // grams the step asked for
    std::int32_t Reading = 0;    // the settled reading, grams
    std::int64_t BandMg = 0;     // what is allowed either side, milligrams
    TCalibrationMessage Message;
    bool operator==(const TGuardFinding&) const = default;
};

class TCalibrationGuards {
public:
    static constexpr std::int32_t DefaultSpanBandPercent = 5;
    static constexpr std::int32_t MaxSpanBandPercent = 50;

    // OIML R 76-1's initial zero-setting range: 20 % of Max either side.
    static std::int64_t ZeroRangeMg(const TScaleRange& range) { return range.Max() * 200; }
    static bool WithinZeroRange(const TScaleRange& range, std::int64_t grams);
    // More than 20 % of Max from zero before zero calibration: named, and
    // the operator asked whether to calibrate zero on it all the same.
    static std::optional<TGuardFinding> BeforeZero(const TScaleRange& range, std::int32_t settled);

    // percent % of the test weight either side, the bounds inside.
    static std::int64_t SpanBandMg(std::int64_t testWeight, std::int32_t percent) { return testWeight * percent * 10; }
    static std::optional<TGuardFinding> BeforeSpan(std::int64_t testWeight, std::int32_t percent, std::int32_t settled);

    // A verification reading further from the load than max(10 MPE, 1 % of
    // Max) is no reading of that load.
    static std::int64_t PointBandMg(const TScaleRange& range, TAccuracyClass c, TVerificationKind kind,
                                    std::int64_t load);
    static std::optional<TGuardFinding> AtPoint(const TScaleRange& range, TAccuracyClass c, TVerificationKind kind,
                                                std::int64_t load, std::int32_t settled);

    // "O" from the module, or a weight above Max + 9 e, where the module
    // no longer weighs.
    static bool IsOverload(const TScaleRange& range, const TReading& reading);
};

}  // namespace scales
