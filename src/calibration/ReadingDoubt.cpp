/*
 * Sorts the latest reading by why it does not suit a calibration command. A stale reading is
 * checked first, then overload status 'O', then instability. Only a reading with none of these
 * goes on to the zero or span test. ReadingDoubtText turns each outcome into its text id.
 */
#include "ReadingDoubt.h"

#include "TextId.h"

#include <cstdlib>

namespace scales {

TReadingDoubt ReadingDoubt(const TReading& latest, bool bFresh)
{
    if (!bFresh)
        return TReadingDoubt::NoReading;
    if (latest.Status == u'O')
        return TReadingDoubt::Overload;
    if (!latest.bStable)
        return TReadingDoubt::Unstable;
    return TReadingDoubt::None;
}

TReadingDoubt ZeroDoubt(const TReading& latest, bool bFresh)
{
    const TReadingDoubt doubt = ReadingDoubt(latest, bFresh);
    if (doubt != TReadingDoubt::None)
        return doubt;
    return std::llabs(latest.Weight) > ZeroBandGrams ? TReadingDoubt::Loaded : TReadingDoubt::None;
}

TReadingDoubt SpanDoubt(const TReading& latest, bool bFresh, std::int64_t testWeight)
{
    const TReadingDoubt doubt = ReadingDoubt(latest, bFresh);
    if (doubt != TReadingDoubt::None)
        return doubt;
    const std::int64_t off = std::llabs(std::int64_t(latest.Weight) - testWeight);
    // The band is compared in integers, without division: with a test weight of 2000, a reading of
    // 2100 is off by 100, 10000 is not over 10000, so it passes, while 2101 is flagged.
    return off * 100 > std::llabs(testWeight) * SpanBandPercent ? TReadingDoubt::NotTestWeight : TReadingDoubt::None;
}

const char* ReadingDoubtText(TReadingDoubt doubt)
{
    switch (doubt) {
    case TReadingDoubt::None: return nullptr;
    case TReadingDoubt::NoReading: return SCALES_TR_NOOP("TfrmMain", "没有新的重量数据");
    case TReadingDoubt::Overload: return SCALES_TR_NOOP("TfrmMain", "超出量程（O）");
    case TReadingDoubt::Unstable: return SCALES_TR_NOOP("TfrmMain", "秤台不稳定（U）");
    case TReadingDoubt::Loaded: return SCALES_TR_NOOP("TfrmMain", "秤台上有 %1 g，零点校准应在空秤台上进行");
    case TReadingDoubt::NotTestWeight: return SCALES_TR_NOOP("TfrmMain", "读数 %1 g 与砝码重量 %2 g 相差超过 5%");
    }
    return nullptr;
}

}  // namespace scales
