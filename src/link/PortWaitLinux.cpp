// Linux side of the port's wait: poll and read on the descriptor, an
// eventfd for the wake.
#include "PortWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

// When eventfd fails, FHandle stays -1: WaitAndRead then polls the port alone, Signal's write
// fails, and the destructor closes nothing.
TPortWake::TPortWake() : FHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TPortWake::~TPortWake()
{
    if (FHandle >= 0)
        ::close(int(FHandle));
}

void TPortWake::Signal()
{
    const std::uint64_t one = 1;
    // Each write adds one to the eventfd counter, which stays readable until it is read, so a
    // signal given between waits ends the next one.
    [[maybe_unused]] const ssize_t n = ::write(int(FHandle), &one, sizeof one);
}

TPortWait WaitAndRead(qintptr handle, int ms, QByteArray& bytes, const TPortWake& wake)
{
    pollfd p[2] = {{int(handle), POLLIN, 0}, {int(wake.Handle()), POLLIN, 0}};
    int ready = 0;
    do
        ready = ::poll(p, wake.Handle() >= 0 ? 2 : 1, ms);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return TPortWait::Quiet;
    if (ready < 0 || (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return TPortWait::Failed;
    // Only the wake fired, and reading it resets its counter so the next poll blocks. When both
    // are ready the port goes first, and the wake stays set for the next wait.
    if ((p[0].revents & POLLIN) == 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(int(wake.Handle()), &count, sizeof count);
        return TPortWait::Woken;
    }
    char buffer[4096];
    ssize_t n = 0;
    do
        n = ::read(int(handle), buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN)
        return TPortWait::Quiet;
    if (n <= 0)
        return TPortWait::Failed;  // readable yet empty: hung up
    bytes.append(buffer, qsizetype(n));
    return TPortWait::Bytes;
}
