// read and watch: the readings the module sends, asked for with read weight
// when it sends none of its own (protocol 16, read on command).
#pragma once

#include "ExitStatus.h"

#include <functional>
#include <optional>

namespace scales {
struct TReading;
}
class TCliLink;
class TReadingOutput;

class TReadingSession {
public:
    // Without a reading for this long, read weight is sent; a streaming
    // module sends ten a second and is never asked.
    static constexpr int RequestGapMs = 500;

    TReadingSession(TCliLink& link, TReadingOutput& output);

    // count readings within timeoutSeconds; NoAnswer when fewer came (those
    // that did are printed), PortLost when the port went away.
    // count readings within timeoutSeconds; without one, within the time
    // a module takes for them at its rate, and a margin (DefaultReadSeconds).
    TExitStatus Read(int count, std::optional<double> timeoutSeconds);
    // The module sends ReadingsPerSecond readings a second: count of them
    // take count / ReadingsPerSecond seconds, and ReadMarginSeconds more are
    // allowed for the first to come.
    static constexpr double ReadingsPerSecond = 10;
    static constexpr double ReadMarginSeconds = 5;
    static double DefaultReadSeconds(int count) { return ReadMarginSeconds + count / ReadingsPerSecond; }
    // Until seconds pass (without them: until a signal), then the summary;
    // PortLost (after the summary) when the port went away.
    TExitStatus Watch(std::optional<double> seconds);

private:
    enum class TEnd { Running, Done, TimedOut, Interrupted, Lost };
    // Runs the event loop, printing readings, until `done` holds, the
    // deadline passes, a signal comes (when interruptible) or the port goes.
    TEnd Run(const std::function<bool()>& done, std::optional<double> seconds, bool bInterruptible);

    TCliLink& FLink;
    TReadingOutput& FOutput;
    int FReadings = 0;
    std::function<void(const scales::TReading&)> FOnReading;  // before the reading is printed
};
