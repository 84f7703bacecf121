#include "StabilityJudge.h"

#include <algorithm>

namespace scales {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

TStabilityJudge::TStabilityJudge(std::int32_t e, milliseconds window)
    : FE(std::max<std::int32_t>(e, 1)), FWindow(std::max(window, milliseconds(1)))
{
    Reset();
}

void TStabilityJudge::SetDivision(std::int32_t e)
{
    FE = std::max<std::int32_t>(e, 1);
    Reset();
}

void TStabilityJudge::SetWindow(milliseconds window)
{
    FWindow = std::max(window, milliseconds(1));
    Reset();
}

void TStabilityJudge::Reset()
{
    FRun.clear();
    FLastTime.reset();
    FProgress = {};
    FProgress.Window = FWindow;
}

void TStabilityJudge::Feed(const TReading& reading, TCalTime received)
{
    FLatest = reading;
    if (FLastTime && received < *FLastTime)
        Reset();
    FLastTime = received;
    if (!reading.bStable) {
        FRun.clear();
        Update(received);
        return;
    }

    // The run keeps the longest tail within 1 e: walk back from the new
    // reading while the tail's spread allows.
    std::int32_t low = reading.Weight, high = reading.Weight;
    std::size_t keep = 0;  // samples kept from the end
    for (auto it = FRun.rbegin(); it != FRun.rend(); ++it, ++keep) {
        const std::int32_t lo = std::min(low, it->Weight), hi = std::max(high, it->Weight);
        if (std::int64_t(hi) - lo > FE)
            break;
        low = lo;
        high = hi;
    }
    if (keep < FRun.size()) {
        FRun.erase(FRun.begin(), FRun.end() - std::ptrdiff_t(keep));
        FRunSince = FRun.empty() ? received : FRun.front().Time;
    } else if (FRun.empty()) {
        FRunSince = received;
    }
    FRun.push_back({received, reading.Weight});

    // One sample at or before the window's start is enough to know that
    // the run covers it.
    const TCalTime start = received - FWindow;
    while (FRun.size() >= 2 && FRun[1].Time <= start)
        FRun.pop_front();
    Update(received);
}

void TStabilityJudge::Update(TCalTime now)
{
    FProgress.Window = FWindow;
    if (FRun.empty()) {
        FProgress.bStable = false;
        FProgress.StableFor = milliseconds(0);
        FProgress.SpreadMilliE = 0;
        FProgress.Count = 0;
        return;
    }
    const TCalTime start = now - FWindow;
    std::size_t count = 0;
    std::int32_t low = 0, high = 0;
    for (const TSample& s : FRun) {
        if (s.Time < start)
            continue;
        low = count ? std::min(low, s.Weight) : s.Weight;
        high = count ? std::max(high, s.Weight) : s.Weight;
        ++count;
    }
    FProgress.Count = count;
    FProgress.SpreadMilliE = count ? (std::int64_t(high) - low) * 1000 / FE : 0;
    FProgress.StableFor = duration_cast<milliseconds>(now - FRunSince);
    FProgress.bStable = FRun.front().Time <= start && count >= MinReadings;
}

}  // namespace scales
