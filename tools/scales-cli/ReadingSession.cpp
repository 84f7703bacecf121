/*
 * Runs a local event loop that prints every reading the link delivers, until a condition holds, a
 * deadline passes, a signal comes or the port is lost. A single-shot timer sends read weight after
 * each quiet stretch, so a module that streams is never asked. Read stops after a count of
 * readings; Watch gathers statistics until time or a signal ends it.
 */
#include "ReadingSession.h"

#include "CliLink.h"
#include "CliOutput.h"
#include "CliText.h"
#include "CommandTable.h"
#include "Interrupts.h"
#include "ReadingOutput.h"
#include "RunningStats.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

using scales::TReading;

namespace {

int Milliseconds(double seconds)
{
    // Capped at 2e9 to fit the timer's int: 1.5 s gives 1500, and a huge value gives 2000000000.
    return int(std::lround(std::min(seconds * 1000.0, 2e9)));
}

}  // namespace

TReadingSession::TReadingSession(TCliLink& link, TReadingOutput& output) : FLink(link), FOutput(output) {}

TReadingSession::TEnd TReadingSession::Run(const std::function<bool()>& done, std::optional<double> seconds,
                                           bool bInterruptible)
{
    QEventLoop loop;
    TEnd end = TEnd::Running;
    const auto finish = [&](TEnd how) {
        // Only the first ending counts; a later timeout, loss or signal changes nothing.
        if (end != TEnd::Running)
            return;
        end = how;
        loop.quit();
    };

    // Asks for a reading whenever none came for a while.
    QTimer request;
    request.setSingleShot(true);
    request.setInterval(RequestGapMs);
    const scales::CommandFrame readWeight = scales::CommandFrameFor(scales::TModuleCommand::ReadWeight);
    QObject::connect(&request, &QTimer::timeout, &loop, [&] {
        FLink.Send(readWeight.data(), scales::FrameSize);
        // Restarting after a send repeats the request every RequestGapMs while the module stays
        // silent.
        request.start();
    });

    const std::uint64_t listener = FLink.Link().AddReadingListener(
        [&](const TReading& reading, std::chrono::system_clock::time_point received) {
            // Readings delivered after the end are neither counted nor printed.
            if (end != TEnd::Running)
                return;
            ++FReadings;
            if (FOnReading)
                FOnReading(reading);
            FOutput.Reading(reading, received);
            // Every reading restarts the gap, pushing the next request back.
            request.start();
            // This is checked after printing, so the reading that completes the count is shown.
            if (done && done())
                finish(TEnd::Done);
        });

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { finish(TEnd::TimedOut); });
    if (seconds)
        deadline.start(Milliseconds(*seconds));

    // The handlers capture locals of this call, so they are cleared before returning.
    FLink.OnLost = [&] { finish(TEnd::Lost); };
    std::unique_ptr<TInterrupts> interrupts;
    if (bInterruptible)
        interrupts = std::make_unique<TInterrupts>([&] { finish(TEnd::Interrupted); });

    // With the link already lost, the loop is never entered and the run ends as Lost at once.
    if (FLink.IsLost())
        end = TEnd::Lost;
    else {
        request.start();
        loop.exec();
    }
    FLink.OnLost = nullptr;
    FLink.Link().RemoveReadingListener(listener);
    return end;
}

TExitStatus TReadingSession::Read(int count, std::optional<double> timeout)
{
    FReadings = 0;
    // Example: 20 readings without a timeout allow 5 + 20 / 10 = 7 seconds.
    const double timeoutSeconds = timeout.value_or(DefaultReadSeconds(count));
    const TEnd end = Run([&] { return FReadings >= count; }, timeoutSeconds, false);
    switch (end) {
    case TEnd::Done:
        return TExitStatus::Done;
    case TEnd::Lost:
        PrintError(TCliText::tr("the port was lost"));
        return TExitStatus::PortLost;
    // Only TimedOut reaches here, since Read runs without interrupts.
    default:
        break;
    }
    if (timeout)
        PrintError(TCliText::tr("%1 of %2 readings within %3 s").arg(FReadings).arg(count).arg(timeoutSeconds));
    else
        PrintError(TCliText::tr("%1 of %2 readings within %3 s, the time a module sending %4 readings a second takes "
                                "and %5 s more; give --timeout S for a slower one")
                       .arg(FReadings)
                       .arg(count)
                       .arg(timeoutSeconds)
                       .arg(ReadingsPerSecond)
                       .arg(ReadMarginSeconds));
    return TExitStatus::NoAnswer;
}

TExitStatus TReadingSession::Watch(std::optional<double> seconds)
{
    FReadings = 0;
    scales::TRunningStats stats;
    FOnReading = [&](const TReading& reading) { stats.Add(reading.Weight); };
    // There is no done condition: only the deadline, a signal or loss ends the watch, and the
    // summary is printed in every case.
    const TEnd end = Run({}, seconds, true);
    FOnReading = nullptr;
    FOutput.Summary(stats);
    if (end == TEnd::Lost) {
        PrintError(TCliText::tr("the port was lost"));
        return TExitStatus::PortLost;
    }
    return TExitStatus::Done;
}
