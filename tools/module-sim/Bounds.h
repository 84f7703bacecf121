// The range every number from an option or a command must lie in, so that
// nothing the simulator computes from it overflows, and the message that
// names the range when it does not.
#pragma once

#include <optional>
#include <string>

namespace modulesim {

struct TBound {
    const char* Unit;  // as --help names the value: GRAMS, MS, N, ...
    double Low;
    double High;
    bool bWhole = false;  // an integer
};

namespace bounds {

// A thousand tonnes either way: beyond any capacity the module takes.
constexpr TBound Grams{"GRAMS", -1e9, 1e9};
// A day.
constexpr TBound Milliseconds{"MS", 0, 86400000};
// The simulator sends at most one record every 10 ms step.
constexpr TBound Rate{"N", 0.01, 1000};
constexpr TBound Factor{"F", 0.001, 1000};
constexpr TBound Corner{"N", 0, 4, true};
constexpr TBound Protocol{"N", 0, 16, true};
constexpr TBound Baud{"N", 0, 12000000, true};
constexpr TBound SpanError{"PERCENT", -50, 50};
constexpr TBound Nonlinearity{"PERCENT", -10, 10};
constexpr TBound Noise{"GRAMS", 0, 10000};
constexpr TBound Seed{"N", 0, 4294967295.0, true};
constexpr TBound DriftRate{"GRAMS", -1e6, 1e6};  // a minute
constexpr TBound Creep{"PERCENT", -10, 10};
constexpr TBound CreepTime{"SECONDS", 0.1, 86400};
constexpr TBound CornerError{"PERCENT", -10, 10};

}  // namespace bounds

// The value of text when it is a number within bound; otherwise the
// message, "NAME: UNIT must be a number from LOW to HIGH (not "TEXT")".
struct TBounded {
    std::optional<double> Value;
    std::string Error;
};
TBounded Bounded(const std::string& name, const std::string& text, const TBound& bound);

// "a number from -1000000000 to 1000000000", "a whole number from 0 to 4".
std::string RangeText(const TBound& bound);

}  // namespace modulesim
