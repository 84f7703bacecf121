// Linux side of the port's wait: poll and read on the descriptor.
#include "PortWait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

TPortWait WaitAndRead(qintptr handle, int ms, QByteArray& bytes)
{
    pollfd p{int(handle), POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, ms);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return TPortWait::Quiet;
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return TPortWait::Failed;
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
