/*
 * Judges stability from readings fed with their receive times. Feed() keeps two deques, FRun for
 * the tail of "S" readings that stays within 1 e and FRecent for every "S" reading of the last
 * window. After each reading, Update() recomputes FProgress from both. Stable(), Progress() and
 * WaitReason() return what the last Feed() computed, and Settled() reads the run as that call left
 * it. Changing the division or the window starts over; a non-"S" reading or an earlier receive
 * time does too.
 */
#include "StabilityJudge.h"

#include <algorithm>
#include <vector>

namespace scales {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

namespace {

constexpr const char* Context = "TStabilityJudge";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

// A status byte as the operator can read it: a letter, or its code.
std::string StatusText(char16_t status)
{
    // Printable ASCII other than space is shown as the letter itself. Anything else is shown as
    // "0x" and the low eight bits in two hex digits, so a status of 5 reads "0x05".
    if (status > 0x20 && status < 0x7F)
        return std::string(1, char(status));
    static const char Hex[] = "0123456789ABCDEF";
    return std::string("0x") + Hex[(status >> 4) & 0xF] + Hex[status & 0xF];
}

}  // namespace

// Division and window are clamped to at least 1, so the milli-e divisions in Update() never divide
// by zero and a window always has some length.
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
    FRecent.clear();
    FLastTime.reset();
    FProgress = {};
    FProgress.Window = FWindow;
}

void TStabilityJudge::Feed(const TReading& reading, TCalTime received)
{
    // FLatest is set before any reset, so Latest() and the NotStable status keep the newest
    // reading even when a backwards time starts afresh.
    FLatest = reading;
    if (FLastTime && received < *FLastTime)
        Reset();
    FLastTime = received;
    // A non-"S" reading empties both deques but still runs Update(), so the wait becomes NotStable
    // instead of keeping an old stable verdict.
    if (!reading.bStable) {
        FRun.clear();
        FRecent.clear();
        Update(received);
        return;
    }
    const TCalTime start = received - FWindow;
    FRecent.push_back({received, reading.Weight});
    // The sample just pushed is at received, which is after start, so this loop always stops
    // before the deque empties.
    while (FRecent.front().Time < start)
        FRecent.pop_front();

    // The run keeps the longest tail within 1 e: walk back from the new
    // reading while the tail's spread allows.
    std::int32_t low = reading.Weight, high = reading.Weight;
    std::size_t keep = 0;  // samples kept from the end
    // With e = 10, a run of 100, 120, 110, 115 and a new 112, the walk keeps 115, 110 and 120
    // (spread 10) and stops at 100 (spread 20). keep is then 3, and the run restarts at the 120
    // sample. A spread equal to e is allowed.
    for (auto it = FRun.rbegin(); it != FRun.rend(); ++it, ++keep) {
        const std::int32_t lo = std::min(low, it->Weight), hi = std::max(high, it->Weight);
        if (std::int64_t(hi) - lo > FE)
            break;
        low = lo;
        high = hi;
    }
    // When the whole run fits, FRunSince stays where it was, so StableFor keeps counting even
    // though old samples are later dropped.
    if (keep < FRun.size()) {
        FRun.erase(FRun.begin(), FRun.end() - std::ptrdiff_t(keep));
        FRunSince = FRun.empty() ? received : FRun.front().Time;
    } else if (FRun.empty()) {
        FRunSince = received;
    }
    FRun.push_back({received, reading.Weight});

    // One sample at or before the window's start is enough to know that
    // the run covers it.
    while (FRun.size() >= 2 && FRun[1].Time <= start)
        FRun.pop_front();
    Update(received);
}

void TStabilityJudge::Update(TCalTime now)
{
    FProgress.Window = FWindow;
    FProgress.Status = FLatest ? FLatest->Status : char16_t(0);
    FProgress.NeededWindow = milliseconds(0);
    FProgress.WindowSpreadMilliE = 0;
    if (!FRecent.empty()) {
        const auto [lo, hi] = std::minmax_element(FRecent.begin(), FRecent.end(),
                                                  [](const TSample& a, const TSample& b) { return a.Weight < b.Weight; });
        // Spread in thousandths of e, truncated: readings 15 g apart with e = 10 give 1500, which
        // is more than 1000 and so more than 1 e.
        FProgress.WindowSpreadMilliE = (std::int64_t(hi->Weight) - lo->Weight) * 1000 / FE;
    }
    if (FRun.empty()) {
        FProgress.bStable = false;
        FProgress.StableFor = milliseconds(0);
        FProgress.SpreadMilliE = 0;
        FProgress.Count = 0;
        FProgress.Wait = FLatest ? TStabilityWait::NotStable : TStabilityWait::NoReading;
        return;
    }
    const TCalTime start = now - FWindow;
    std::size_t count = 0;
    std::int32_t low = 0, high = 0;
    // Only samples at or after the window's start are counted; the one kept before it only shows
    // that the run covers the window.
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
    const bool covered = FRun.front().Time <= start;
    FProgress.bStable = covered && count >= MinReadings;
    // A spread over 1 e within the window is reported ahead of too few readings or still settling.
    if (FProgress.bStable) {
        FProgress.Wait = TStabilityWait::None;
    } else if (FProgress.WindowSpreadMilliE > 1000) {
        FProgress.Wait = TStabilityWait::Spread;
    } else if (covered) {
        FProgress.Wait = TStabilityWait::TooFew;
        // The run reaches back past the window's start, so it has two
        // readings at least, and their mean interval is the rate's.
        const auto span = duration_cast<milliseconds>(FRun.back().Time - FRun.front().Time);
        const auto interval = span.count() / std::int64_t(FRun.size() - 1);
        const std::int64_t needed = interval * std::int64_t(MinReadings);
        // Rounded up to whole 100 ms: a run spanning 1350 ms over four readings gives 450 ms each
        // and 2250 ms for five, shown as 2300 ms.
        FProgress.NeededWindow = milliseconds((needed + 99) / 100 * 100);
    } else {
        FProgress.Wait = TStabilityWait::Settling;
    }
}

std::optional<std::int32_t> TStabilityJudge::Settled() const
{
    // Stable means the last Update() ran at FLastTime and found at least MinReadings in this same
    // window, so values is never empty below.
    if (!FProgress.bStable || !FLastTime)
        return std::nullopt;
    const TCalTime start = *FLastTime - FWindow;
    std::vector<std::int32_t> values;
    for (const TSample& s : FRun)
        if (s.Time >= start)
            values.push_back(s.Weight);
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const std::int32_t upper = values[n / 2];
    // An odd count, or equal middle values, gives the middle value directly. Otherwise the latest
    // reading in the run equal to either middle value decides: for 100, 100, 100, 110, 110, 110,
    // whichever of 100 and 110 came last.
    if (n % 2 == 1 || values[n / 2 - 1] == upper)
        return upper;
    const std::int32_t lower = values[n / 2 - 1];
    for (auto it = FRun.rbegin(); it != FRun.rend(); ++it)
        if (it->Weight == lower || it->Weight == upper)
            return it->Weight;
    return upper;
}

std::optional<TCalibrationMessage> TStabilityJudge::WaitText(const TStabilityProgress& p)
{
    using TM = TCalibrationMessage;
    switch (p.Wait) {
    case TStabilityWait::None: return std::nullopt;
    case TStabilityWait::NoReading: return Message(SCALES_TR_NOOP("TStabilityJudge", "等待读数"));
    case TStabilityWait::NotStable:
        return Message(SCALES_TR_NOOP("TStabilityJudge", "等待稳定：模块状态为“%1”，不是“S”"),
                       {TM::Plain(StatusText(p.Status))});
    case TStabilityWait::Settling:
        return Message(SCALES_TR_NOOP("TStabilityJudge", "等待稳定：已稳定 %1 ms，需要 %2 ms"),
                       {TM::Number(p.StableFor.count()), TM::Number(p.Window.count())});
    case TStabilityWait::Spread:
        return Message(SCALES_TR_NOOP("TStabilityJudge", "等待稳定：%1 ms 内读数相差 %2 e，应不超过 1 e"),
                       {TM::Number(p.Window.count()), TM::Plain(GramsText(p.WindowSpreadMilliE))});
    case TStabilityWait::TooFew:
        return Message(SCALES_TR_NOOP("TStabilityJudge",
                                      "等待稳定：%1 ms 内只有 %2 个读数，至少要 %3 个；按现在的读数速率，稳定时间至少要设为 %4 ms"),
                       {TM::Number(p.Window.count()), TM::Number((long long)p.Count),
                        TM::Number((long long)MinReadings), TM::Number(p.NeededWindow.count())});
    }
    // Reached only for a Wait value outside the listed enumerators.
    return std::nullopt;
}

}  // namespace scales
