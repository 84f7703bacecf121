/*
 * Computes maximum permissible errors in half divisions and checks that a range suits class III or
 * IIII. For takes e from the partial range that holds the load, and HalfDivisions bands the load
 * by the class's step loads. Admits compares twice the error against HalfE × E so that everything
 * stays in integers. CheckClass walks the partial ranges in order and reports the first that
 * breaks the e or division-count bounds.
 */
#include "ToleranceTable.h"

namespace scales {

bool TMpe::Admits(std::int64_t errorGrams) const
{
    // Errors come from 32-bit readings and loads, far from the 64-bit ends.
    const std::int64_t magnitude = errorGrams < 0 ? -errorGrams : errorGrams;
    // Doubling the error avoids halving e. With e = 5 and HalfE = 3 the MPE is 7.5 g, so an error
    // of 7 gives 14 <= 15 and is admitted, while 8 gives 16 and is refused.
    return 2 * magnitude <= std::int64_t(HalfE) * E;
}

std::int32_t TToleranceTable::HalfDivisions(TAccuracyClass c, TVerificationKind kind, std::int64_t m, std::int32_t e)
{
    // A negative load takes the band of its magnitude.
    if (m < 0)
        m = -m;
    std::int32_t half;
    // Each bound is inclusive: for class III with e = 1, m = 500 gives 1 half division and m = 501
    // gives 2.
    if (m <= FirstStep(c) * e)
        half = 1;
    else if (m <= SecondStep(c) * e)
        half = 2;
    else
        half = 3;
    // In service, 3 half divisions become 6, which is ±3 e.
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

std::optional<TCalibrationMessage> TToleranceTable::CheckClass(const TScaleRange& range, TAccuracyClass c)
{
    using TM = TCalibrationMessage;
    constexpr const char* Context = "TToleranceTable";
    for (const TInterval& i : range.Intervals()) {
        const std::int64_t e = i.E;
        std::int64_t low = 0, high = 0;
        // e is in whole grams here, so the class III band covers e = 1 and 2. An e of 3 or 4
        // leaves high at 0 and is refused below.
        if (c == TAccuracyClass::III && e >= 1 && e <= 2)
            low = 100, high = 10000;
        else if (e >= 5)
            low = c == TAccuracyClass::III ? 500 : 100, high = c == TAccuracyClass::III ? 10000 : 1000;
        if (!high)
            return c == TAccuracyClass::III
                       ? TM(Context, SCALES_TR_NOOP("TToleranceTable",
                                                    "III 级不能用分度值 %1 g：OIML R 76-1 表 3 只有 0.1 g 到 2 g 和 5 g 以上"),
                            {TM::Number(e)})
                       : TM(Context, SCALES_TR_NOOP("TToleranceTable",
                                                    "IIII 级不能用分度值 %1 g：OIML R 76-1 表 3 要求 5 g 以上"),
                            {TM::Number(e)});
        // n = Max/e exactly, shown to three places where it is not whole.
        if (i.Max < low * e || i.Max > high * e)
            return TM(Context,
                      SCALES_TR_NOOP("TToleranceTable",
                                     "%1 级、分度值 %2 g、最大秤量 %3 g：分度数 n = %4，OIML R 76-1 表 3 要求 %5 到 %6"),
                      {TM::Plain(ClassName(c)), TM::Number(e), TM::Number(i.Max), TM::Plain(GramsText(i.Max * 1000 / e)),
                       TM::Number(low), TM::Number(high)});
    }
    return std::nullopt;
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
