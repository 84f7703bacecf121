/*
 * Summarises weights one at a time, and merges two summaries into one.
 */
#include "RunningStats.h"

#include <algorithm>
#include <cmath>

namespace scales {

void TRunningStats::Add(std::int32_t x)
{
    if (Count == 0) {
        Min = Max = x;
    } else {
        Min = std::min(Min, x);
        Max = std::max(Max, x);
    }
    ++Count;
    const double delta = x - Mean;
    Mean += delta / double(Count);
    // Adding 10 then 20 gives Mean 15 and M2 10 × 5 = 50, so StdDev √50 ≈ 7.07.
    M2 += delta * (x - Mean);
}

void TRunningStats::Merge(const TRunningStats& other)
{
    if (other.Count == 0)
        return;
    if (Count == 0) {
        *this = other;
        return;
    }
    const double n = double(Count + other.Count);
    const double delta = other.Mean - Mean;
    Mean += delta * double(other.Count) / n;
    // Merging a summary of 10 with one of 20 gives the same Mean 15 and M2 10² × 1 × 1 / 2 = 50.
    M2 += other.M2 + delta * delta * double(Count) * double(other.Count) / n;
    Min = std::min(Min, other.Min);
    Max = std::max(Max, other.Max);
    Count += other.Count;
}

double TRunningStats::StdDev() const
{
    return Count > 1 ? std::sqrt(std::max(0.0, M2) / double(Count - 1)) : 0.0;
}

}  // namespace scales
