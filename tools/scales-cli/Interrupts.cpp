/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt event loop through a socket pair: the
 * handler writes one byte to one end, and a QSocketNotifier on the other end drains it and runs
 * the callback. Descriptors and previous handlers sit at file scope because a signal handler can
 * reach no object.
 */
#include "Interrupts.h"

#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int WakeFds[2] = {-1, -1};
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Previous[std::size(Signals)];

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int)
{
    const char byte = 1;
    // The socket is nonblocking, so when its buffer is full the write fails instead of blocking,
    // and the bytes already queued still wake the loop.
    [[maybe_unused]] const ssize_t n = ::write(WakeFds[0], &byte, 1);
}

}  // namespace

TInterrupts::TInterrupts(std::function<void()> onInterrupt) : FOnInterrupt(std::move(onInterrupt))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, WakeFds) != 0)
        return;  // the signals keep their default: the run ends without a summary
    FNotifier = std::make_unique<QSocketNotifier>(WakeFds[1], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
        char buffer[16];
        // Draining every byte turns several signals that came close together into one callback.
        while (::read(WakeFds[1], buffer, sizeof buffer) > 0) {
        }
        if (FOnInterrupt)
            FOnInterrupt();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &Previous[i]);
}

TInterrupts::~TInterrupts()
{
    if (!FNotifier)
        return;
    // The old handlers come back before the sockets close, so a late signal never writes to a
    // closed descriptor.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &Previous[i], nullptr);
    FNotifier.reset();
    ::close(WakeFds[0]);
    ::close(WakeFds[1]);
    WakeFds[0] = WakeFds[1] = -1;
}
