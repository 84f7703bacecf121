#include "ToleranceTable.h"

namespace scales {

bool TMpe::Admits(std::int64_t errorGrams) const
{
    // Errors come from 32-bit readings and loads, far from the 64-bit ends.
    const std::int64_t magnitude = errorGrams < 0 ? -errorGrams : errorGrams;
    return 2 * magnitude <= std::int64_t(HalfE) * E;
}

std::int32_t TToleranceTable::HalfDivisions(TAccuracyClass c, TVerificationKind kind, std::int64_t m, std::int32_t e)
{
    if (m < 0)
        m = -m;
    std::int32_t half;
    if (m <= FirstStep(c) * e)
        half = 1;
    else if (m <= SecondStep(c) * e)
        half = 2;
    else
        half = 3;
    return kind == TVerificationKind::InService ? 2 * half : half;
}

TMpe TToleranceTable::For(const TScaleRange& range, TAccuracyClass c, TVerificationKind kind, std::int64_t load)
{
    const std::int32_t e = range.EAt(load);
    return {e, HalfDivisions(c, kind, load, e)};
}

std::int64_t TToleranceTable::MinLoad(const TScaleRange& range, TAccuracyClass c)
{
    return (c == TAccuracyClass::III ? 20 : 10) * std::int64_t(range.FirstE());
}

const char* ClassName(TAccuracyClass c)
{
    return c == TAccuracyClass::III ? "III" : "IIII";
}

const char* KindName(TVerificationKind kind)
{
    return kind == TVerificationKind::Initial ? "initial" : "in_service";
}

}  // namespace scales
