// SIGINT, SIGTERM and SIGHUP as an event: a watch ends on them as it ends
// on time, with its summary, instead of being killed halfway through a line.
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

class TInterrupts {
public:
    // onInterrupt runs from the event loop; the signals' previous handling
    // is back once the object goes.
    explicit TInterrupts(std::function<void()> onInterrupt);
    ~TInterrupts();
    TInterrupts(const TInterrupts&) = delete;
    TInterrupts& operator=(const TInterrupts&) = delete;

private:
    std::function<void()> FOnInterrupt;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
