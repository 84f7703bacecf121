// Maximum permissible errors of a non-automatic weighing instrument (OIML
// R 76-1, as the EU directive has them), in half divisions so that every
// boundary is exact: class III and IIII, at initial verification and, twice
// as wide, in service. A multi-interval range takes e of the partial range
// the load falls in.
#pragma once

#include "CalibrationMessage.h"
#include "ScaleRange.h"

#include <cstdint>
#include <optional>

namespace scales {

enum class TAccuracyClass { III, IIII };
enum class TVerificationKind { Initial, InService };

// ±HalfE × E / 2 grams.
struct TMpe {
    std::int32_t E = 1;
    std::int32_t HalfE = 1;

    std::int64_t Milligrams() const { return std::int64_t(HalfE) * E * 500; }
    // |error| <= the MPE, exactly.
    bool Admits(std::int64_t errorGrams) const;
    bool operator==(const TMpe&) const = default;
};

class TToleranceTable {
public:
    // The MPE in half divisions for a load of m grams at division value e:
    // class III ±0.5 e up to 500 e, ±1 e up to 2000 e, ±1.5 e beyond (the
    // class ends at 10000 e; heavier loads keep ±1.5 e); class IIII the
    // same at 50 e, 200 e (and 1000 e). Each bound belongs to the band
    // below it. In service doubles it.
    static std::int32_t HalfDivisions(TAccuracyClass c, TVerificationKind kind, std::int64_t m, std::int32_t e);
    static TMpe For(const TScaleRange& range, TAccuracyClass c, TVerificationKind kind, std::int64_t load);
    // After unloading the reading returns within ±0.5 e of the first range.
    static TMpe ZeroReturn(const TScaleRange& range) { return {range.FirstE(), 1}; }

    // Loads where the MPE widens, in divisions: 500 and 2000 (III), 50 and 200 (IIII).
    static std::int64_t FirstStep(TAccuracyClass c) { return c == TAccuracyClass::III ? 500 : 50; }
    static std::int64_t SecondStep(TAccuracyClass c) { return c == TAccuracyClass::III ? 2000 : 200; }
    // The smallest load worth weighing: 20 e (III) or 10 e (IIII) of the first range.
    static std::int64_t MinLoad(const TScaleRange& range, TAccuracyClass c);

    // OIML R 76-1 Table 3, for each partial range: class III with
    // 0.1 g <= e <= 2 g takes n = Max/e from 100 to 10000, with e >= 5 g
    // from 500 to 10000; class IIII only e >= 5 g, n from 100 to 1000.
    // Outside it the MPE table has no value for some loads, so no verdict
    // exists. The first fault, or nothing.
    static std::optional<TCalibrationMessage> CheckClass(const TScaleRange& range, TAccuracyClass c);
};

const char* ClassName(TAccuracyClass c);        // "III", "IIII"
const char* KindName(TVerificationKind kind);   // "initial", "in_service"

}  // namespace scales
