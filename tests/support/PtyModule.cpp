/*
 * Wraps a raw pseudo-terminal pair at 9600 baud, with the test acting as the module on the master
 * side. Send and Receive wait in short slices through Pump, which runs the Qt event loop, so a
 * program on the same thread keeps reading and writing while the test waits.
 */
#include "PtyModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

TPtyModule::TPtyModule()
{
    OpenRawPty(FPty, B9600);
}

TPtyModule::~TPtyModule()
{
    CloseMaster();
    CloseSlave();
}

bool TPtyModule::Send(const QByteArray& bytes, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // CloseMaster can run while a send is pending, so the master is checked on every pass.
        if (FPty.Master < 0)
            return false;
        const ssize_t n = ::write(FPty.Master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // A full line is retried after a Pump; the deadline ends the wait when nothing drains it.
        if (deadline.hasExpired())
            return false;
        Pump(POLLOUT, 5);
    }
    return true;
}

QByteArray TPtyModule::ReadAvailable()
{
    QByteArray out;
    char buf[4096];
    while (FPty.Master >= 0) {
        const ssize_t n = ::read(FPty.Master, buf, sizeof buf);
        // Reads in chunks of up to 4096 bytes until a read gives nothing or fails.
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

QByteArray TPtyModule::Receive(qsizetype count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out = ReadAvailable();
    while (out.size() < count && !deadline.hasExpired() && FPty.Master >= 0) {
        Pump(POLLIN, 5);
        out += ReadAvailable();
    }
    return out;
}

int TPtyModule::SlaveInputQueued() const
{
    int n = 0;
    // TIOCINQ gives the count of unread bytes in the slave's input queue.
    if (FPty.Slave < 0 || ::ioctl(FPty.Slave, TIOCINQ, &n) != 0)
        return -1;
    return n;
}

void TPtyModule::CloseMaster()
{
    if (FPty.Master >= 0)
        ::close(FPty.Master);
    // Set to -1 afterwards, so a second call or the destructor does not close it again.
    FPty.Master = -1;
}

void TPtyModule::CloseSlave()
{
    if (FPty.Slave >= 0)
        ::close(FPty.Slave);
    FPty.Slave = -1;
}

void TPtyModule::Pump(short events, int waitMs)
{
    // Events first, so the program can drain or fill the line; then poll waits up to waitMs for
    // the master; then events again for whatever that woke.
    QCoreApplication::processEvents(QEventLoop::AllEvents, waitMs);
    pollfd p{FPty.Master, events, 0};
    ::poll(&p, 1, waitMs);
    QCoreApplication::processEvents();
}
