// The readings of the longest trend span with their receive times, and the
// statistics of any part of it. Plain C++: the trend window draws from it.
#pragma once

#include "RunningStats.h"

#include "ReplyParser.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace scales {

using TTrendTime = std::chrono::system_clock::time_point;

struct TTrendSample {
    TTrendTime Time;
    TReading Reading;
    bool bAfterGap = false;  // the line was lost before it: no line joins it to the one before
};

// Statistics of the readings received in [from, to].
struct TTrendStats {
    std::size_t Count = 0;
    // Count over the part of the span the buffer covers; 0 when that is empty.
    double ReadingsPerSecond = 0;
    double Mean = 0;
    double StdDev = 0;  // sample standard deviation (n - 1); 0 below two readings
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int64_t PeakToPeak = 0;
    std::optional<double> PeakToPeakDivisions;  // given a division value above zero
    // When the newest reading lies in the span and is stable: how long the
    // readings have been stable up to it.
    std::optional<std::chrono::nanoseconds> StableFor;
};

class TTrendBuffer {
public:
    static constexpr std::chrono::minutes LongestSpan{10};
    // 115200 baud carries about 630,000 records in the longest span; only a
    // line faster than any real one (an unpaced pseudo-terminal) meets this.
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 20;
    // A receive time this far behind the newest means the clock was set
    // back: the buffer starts afresh. Less is taken as the newest time.
    static constexpr std::chrono::seconds ClockStepBack{1};

    explicit TTrendBuffer(std::size_t capacity = DefaultCapacity);

    // Keeps the reading, and drops those older than the longest span before
    // the newest or beyond the capacity.
    void Append(const TReading& reading, TTrendTime received);
    void Clear();
    // A move of more than this from where the stable run began starts the
    // run again, whatever the status says; none: only the status counts.
    void SetStableStep(std::optional<double> step) { FStableStep = step; }
    // The line is gone for a while: the next reading is not joined to the
    // last one, and starts a stable run of its own.
    void Break();

    std::size_t Size() const { return FSamples.size(); }
    bool Empty() const { return FSamples.empty(); }
    const TTrendSample& operator[](std::size_t i) const { return FSamples[i]; }  // 0 is the oldest
    // Times never decrease with the index.
    std::size_t LowerBound(TTrendTime t) const;  // first index with Time >= t
    std::size_t UpperBound(TTrendTime t) const;  // first index with Time > t
    // Changes whenever earlier samples are dropped other than from the front
    // (Clear, or the clock set back), so that a cache of them must go.
    std::uint64_t Generation() const { return FGeneration; }

    TTrendStats Statistics(TTrendTime from, TTrendTime to, std::optional<double> divisionValue = std::nullopt) const;

private:
    using TMoments = TRunningStats;
    static constexpr std::size_t BlockSize = 1024;

    TMoments Moments(std::uint64_t first, std::uint64_t last) const;  // absolute indexes [first, last)
    void DropFront();

    std::size_t FCapacity;
    std::deque<TTrendSample> FSamples;
    std::uint64_t FFirstIndex = 0;  // absolute index of FSamples.front()
    // Moments of each complete block of BlockSize samples held in full;
    // block k covers absolute indexes [k * BlockSize, (k + 1) * BlockSize).
    std::deque<TMoments> FBlocks;
    std::uint64_t FFirstBlock = 0;
    std::optional<TTrendTime> FStableSince;  // start of the newest run of stable readings
    std::int32_t FStableWeight = 0;          // the reading that began it
    std::optional<double> FStableStep;
    bool bBreakPending = false;
    std::uint64_t FGeneration = 0;
};

}  // namespace scales
