// The summary of a watch, over every reading however long it ran: count,
// mean, sample standard deviation (n - 1, as the trend window's), min, max,
// peak-to-peak. Welford's running moments keep the deviation exact to
// rounding whatever the readings' offset.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

class TReadingStats {
public:
    void Add(std::int32_t weight)
    {
        ++FCount;
        const double delta = weight - FMean;
        FMean += delta / double(FCount);
        FM2 += delta * (weight - FMean);
        if (FCount == 1 || weight < FMin)
            FMin = weight;
        if (FCount == 1 || weight > FMax)
            FMax = weight;
    }

    std::size_t Count() const { return FCount; }
    double Mean() const { return FMean; }
    double StdDev() const { return FCount < 2 ? 0.0 : std::sqrt(FM2 / double(FCount - 1)); }
    std::int32_t Min() const { return FMin; }
    std::int32_t Max() const { return FMax; }
    std::int64_t PeakToPeak() const { return std::int64_t(FMax) - FMin; }

private:
    std::size_t FCount = 0;
    double FMean = 0;
    double FM2 = 0;
    std::int32_t FMin = 0;
    std::int32_t FMax = 0;
};
