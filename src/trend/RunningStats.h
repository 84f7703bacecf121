// Running statistics of weights: Welford's moments, merged with Chan's
// formula, which keep the deviation exact to rounding whatever the
// readings' offset. The trend's spans and scales-cli's watch summary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scales {

struct TRunningStats {
    std::size_t Count = 0;
    double Mean = 0;
    double M2 = 0;  // sum of squared deviations from Mean
    std::int32_t Min = 0;
    std::int32_t Max = 0;

    void Add(std::int32_t x);
    void Merge(const TRunningStats& other);
    // The sample standard deviation (n - 1); 0 below two readings.
    double StdDev() const;
    std::int64_t PeakToPeak() const { return std::int64_t(Max) - Min; }
};

}  // namespace scales
