// The weighing range a module is set to: one division value up to the
// capacity, or one of the module's two presets with two partial ranges.
#pragma once

#include <cstdint>
#include <vector>

namespace scales {

// A partial range: division value E grams for loads up to Max grams.
struct TInterval {
    std::int32_t E = 0;
    std::int64_t Max = 0;
    bool operator==(const TInterval&) const = default;
};

class TScaleRange {
public:
    // The console's own defaults: division value 10 g, capacity 30000 g.
    TScaleRange();

    // Both throw ECalibrationError for values the module cannot take: a
    // division value of 1 to 65535 g (its frame has 16 bits), a capacity
    // of at least the division value and at most 2147483647 g.
    static TScaleRange Single(std::int64_t e, std::int64_t max);
    // Position 0 "6/15kg 2/5g", 1 "15/30kg 5/10g".
    static TScaleRange Preset(std::int64_t index);
    static constexpr int PresetCount = 2;
    // As read back from a record: increasing partial ranges; a preset's
    // position must name exactly these.
    static TScaleRange FromIntervals(std::vector<TInterval> intervals, int preset);

    // The preset's position, -1 for a single division value.
    int PresetIndex() const { return FPreset; }
    bool IsPreset() const { return FPreset >= 0; }
    bool IsMultiInterval() const { return FIntervals.size() > 1; }
    const std::vector<TInterval>& Intervals() const { return FIntervals; }

    std::int64_t Max() const { return FIntervals.back().Max; }
    std::int32_t FirstE() const { return FIntervals.front().E; }
    std::int32_t LastE() const { return FIntervals.back().E; }
    // The division value of the partial range the load falls in (its
    // absolute value; above Max the last).
    std::int32_t EAt(std::int64_t load) const;
    // The heaviest load a test may use: Max + 9 e, where the module still
    // shows a weight.
    std::int64_t Limit() const { return Max() + 9 * std::int64_t(LastE()); }

    bool operator==(const TScaleRange&) const = default;

private:
    std::vector<TInterval> FIntervals;
    int FPreset = -1;
};

}  // namespace scales
