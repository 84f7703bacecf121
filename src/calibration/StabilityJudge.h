// When a reading may be taken: the module says "S", and the readings of the
// last 2.0 s (a setting) span at most 1 e, with at least 5 of them in that
// time. Fed the readings with their receive times; it keeps no clock of its
// own, so tests drive it on a synthetic one. It says why it waits, and the
// settled value of a stable window.
#pragma once

#include "CalibrationMessage.h"
#include "ReplyParser.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace scales {

// Receive times as the link hands them over.
using TCalTime = std::chrono::system_clock::time_point;

// Why no reading may be taken yet.
enum class TStabilityWait {
    None,       // stable
    NoReading,  // nothing fed since the start
    NotStable,  // the last reading's status is not "S"
    Settling,   // "S" within 1 e, for less than the window so far
    Spread,     // "S", but more than 1 e apart within the window
    TooFew,     // the window is covered, but fewer than MinReadings fall in it at this rate
};

struct TStabilityProgress {
    bool bStable = false;                     // a reading may be taken now
    std::chrono::milliseconds StableFor{0};   // since the present run of "S" within 1 e began
    std::chrono::milliseconds Window{0};      // the time it must last
    std::int64_t SpreadMilliE = 0;            // of the readings in the window, in thousandths of e
    std::size_t Count = 0;                    // readings in the window
    TStabilityWait Wait = TStabilityWait::NoReading;
    char16_t Status = 0;                      // of the last reading (NotStable)
    // Of every "S" reading since the last other status within the window,
    // the run's cut-off ones included (Spread).
    std::int64_t WindowSpreadMilliE = 0;
    // The shortest window that holds MinReadings at the rate the readings
    // come in, in whole 100 ms (TooFew); 0 when the rate is not known.
    std::chrono::milliseconds NeededWindow{0};
};

class TStabilityJudge {
public:
    static constexpr std::chrono::milliseconds DefaultWindow{2000};
    static constexpr std::size_t MinReadings = 5;

    explicit TStabilityJudge(std::int32_t e = 1, std::chrono::milliseconds window = DefaultWindow);

    // Both start afresh.
    void SetDivision(std::int32_t e);
    void SetWindow(std::chrono::milliseconds window);
    void Reset();

    // A reading other than "S" starts afresh, as does a receive time before
    // the last one (the clock was set back). Equal times are fine: the
    // readings of one chunk share its time.
    void Feed(const TReading& reading, TCalTime received);

    bool Stable() const { return FProgress.bStable; }
    const TStabilityProgress& Progress() const { return FProgress; }
    // The settled value of a stable window: the median of its readings,
    // a tie between the two middle ones going to the later reading. The
    // readings come rounded to e and lie within 1 e, so the median is the
    // value most of them showed, a value the module itself shows (in a
    // multi-interval range too), and one stray reading does not move it;
    // a mean would have to be rounded again, with a rule for the half.
    // Nothing while not stable.
    std::optional<std::int32_t> Settled() const;
    // Why it waits, for the operator; nothing while stable.
    std::optional<TCalibrationMessage> WaitReason() const { return WaitText(FProgress); }
    static std::optional<TCalibrationMessage> WaitText(const TStabilityProgress& progress);
    // The last reading fed, whatever its status.
    const std::optional<TReading>& Latest() const { return FLatest; }
    std::int32_t Division() const { return FE; }
    std::chrono::milliseconds Window() const { return FWindow; }

private:
    struct TSample {
        TCalTime Time;
        std::int32_t Weight;
    };
    void Update(TCalTime now);

    std::int32_t FE;
    std::chrono::milliseconds FWindow;
    // The present run of "S" readings within 1 e, back to the last one at or
    // before the window's start; older ones no longer matter.
    std::deque<TSample> FRun;
    // Every "S" reading of the last window since the last other status.
    std::deque<TSample> FRecent;
    TCalTime FRunSince{};
    std::optional<TCalTime> FLastTime;
    std::optional<TReading> FLatest;
    TStabilityProgress FProgress;
};

}  // namespace scales
