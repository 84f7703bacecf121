/*
 * Keeps readings in receive order, trimmed by age and count, each with an absolute index that
 * keeps rising across drops and Clear. Each complete 1024-reading block still held in full gets
 * its moments stored once, so Statistics merges blocks and scans only the ragged ends. Append
 * keeps times non-decreasing, which the binary searches rely on, and tracks where the current
 * stable run began.
 */
#include "TrendBuffer.h"

#include <algorithm>
#include <cmath>

namespace scales {

// At least one, so the reading just appended is never trimmed and the deque is never empty after
// Append.
TTrendBuffer::TTrendBuffer(std::size_t capacity) : FCapacity(std::max<std::size_t>(capacity, 1)) {}

void TTrendBuffer::Append(const TReading& reading, TTrendTime received)
{
    if (!FSamples.empty()) {
        const TTrendTime newest = FSamples.back().Time;
        // A time up to a second behind the newest is raised to it; further behind clears
        // everything.
        if (received < newest) {
            if (newest - received > ClockStepBack)
                Clear();
            else
                received = newest;
        }
    }
    FSamples.push_back({received, reading, bBreakPending && !FSamples.empty()});
    bBreakPending = false;
    // Taken before the run may reset: with step 2 and a run begun at 100, a stable 103 restarts it
    // at 103.
    const bool bMoved = FStableSince && FStableStep &&
                        std::abs(double(reading.Weight) - double(FStableWeight)) > *FStableStep;
    if (!reading.bStable)
        FStableSince.reset();
    else if (!FStableSince || bMoved) {
        FStableSince = received;
        FStableWeight = reading.Weight;
    }

    const TTrendTime limit = received - LongestSpan;
    while (FSamples.size() > FCapacity || FSamples.front().Time < limit)
        DropFront();

    const std::uint64_t absolute = FFirstIndex + FSamples.size() - 1;
    // The reading at absolute index 2047 completes block 1, [1024, 2048), stored only if index
    // 1024 is still held, which keeps stored blocks consecutive.
    if ((absolute + 1) % BlockSize == 0) {
        const std::uint64_t start = absolute + 1 - BlockSize;
        if (start >= FFirstIndex) {
            if (FBlocks.empty())
                FFirstBlock = start / BlockSize;
            FBlocks.push_back(Moments(start, absolute + 1));
        }
    }
}

void TTrendBuffer::DropFront()
{
    FSamples.pop_front();
    ++FFirstIndex;
    // A block whose first reading is gone no longer matches the held readings.
    while (!FBlocks.empty() && FFirstBlock * BlockSize < FFirstIndex) {
        FBlocks.pop_front();
        ++FFirstBlock;
    }
}

void TTrendBuffer::Break()
{
    bBreakPending = true;
    FStableSince.reset();
}

void TTrendBuffer::Clear()
{
    bBreakPending = false;
    // Indexes keep rising so block numbering stays aligned; the new generation tells caches their
    // readings are gone.
    FFirstIndex += FSamples.size();
    FSamples.clear();
    FBlocks.clear();
    FStableSince.reset();
    ++FGeneration;
}

std::size_t TTrendBuffer::LowerBound(TTrendTime t) const
{
    return std::size_t(std::lower_bound(FSamples.begin(), FSamples.end(), t,
                                        [](const TTrendSample& s, TTrendTime v) { return s.Time < v; }) -
                       FSamples.begin());
}

std::size_t TTrendBuffer::UpperBound(TTrendTime t) const
{
    return std::size_t(std::upper_bound(FSamples.begin(), FSamples.end(), t,
                                        [](TTrendTime v, const TTrendSample& s) { return v < s.Time; }) -
                       FSamples.begin());
}

TTrendBuffer::TMoments TTrendBuffer::Moments(std::uint64_t first, std::uint64_t last) const
{
    TMoments m;
    const auto add = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t i = from; i < to; ++i)
            m.Add(FSamples[std::size_t(i - FFirstIndex)].Reading.Weight);
    };
    // For [1000, 5000) blocks 1 to 3 are merged and readings 1000 to 1023 and 4096 to 4999 added
    // one by one; unless every needed block is stored, all readings are added.
    const std::uint64_t firstBlock = (first + BlockSize - 1) / BlockSize;
    const std::uint64_t lastBlock = last / BlockSize;
    const bool held = !FBlocks.empty() && FFirstBlock <= firstBlock && lastBlock <= FFirstBlock + FBlocks.size();
    if (firstBlock >= lastBlock || !held) {
        add(first, last);
        return m;
    }
    add(first, firstBlock * BlockSize);
    for (std::uint64_t k = firstBlock; k < lastBlock; ++k)
        m.Merge(FBlocks[std::size_t(k - FFirstBlock)]);
    add(lastBlock * BlockSize, last);
    return m;
}

TTrendStats TTrendBuffer::Statistics(TTrendTime from, TTrendTime to, std::optional<double> divisionValue) const
{
    TTrendStats s;
    if (FSamples.empty() || to < from)
        return s;
    const std::size_t i0 = LowerBound(from);
    const std::size_t i1 = UpperBound(to);
    if (i1 > i0) {
        const TMoments m = Moments(FFirstIndex + i0, FFirstIndex + i1);
        s.Count = m.Count;
        s.Mean = m.Mean;
        s.StdDev = m.StdDev();
        s.Min = m.Min;
        s.Max = m.Max;
        s.PeakToPeak = std::int64_t(m.Max) - m.Min;
        if (divisionValue && *divisionValue > 0)
            s.PeakToPeakDivisions = double(s.PeakToPeak) / *divisionValue;
        const TTrendSample& newest = FSamples.back();
        if (i1 == FSamples.size() && newest.Reading.bStable && FStableSince)
            s.StableFor = newest.Time - *FStableSince;
    }
    // From 0 s to 10 s with the oldest reading at 4 s, 60 readings give 10 per second.
    const TTrendTime covered = std::max(from, FSamples.front().Time);
    if (to > covered)
        s.ReadingsPerSecond = double(s.Count) / std::chrono::duration<double>(to - covered).count();
    return s;
}

}  // namespace scales
