#include "PtyModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

TPtyModule::TPtyModule()
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[PATH_MAX] = {};
    if (openpty(&FMaster, &FSlave, name, &raw, nullptr) != 0) {
        FMaster = FSlave = -1;
        return;
    }
    FSlavePath = QString::fromLocal8Bit(name);
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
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
        if (FMaster < 0)
            return false;
        const ssize_t n = ::write(FMaster, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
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
    while (FMaster >= 0) {
        const ssize_t n = ::read(FMaster, buf, sizeof buf);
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
    while (out.size() < count && !deadline.hasExpired() && FMaster >= 0) {
        Pump(POLLIN, 5);
        out += ReadAvailable();
    }
    return out;
}

int TPtyModule::SlaveInputQueued() const
{
    int n = 0;
    if (FSlave < 0 || ::ioctl(FSlave, TIOCINQ, &n) != 0)
        return -1;
    return n;
}

void TPtyModule::CloseMaster()
{
    if (FMaster >= 0)
        ::close(FMaster);
    FMaster = -1;
}

void TPtyModule::CloseSlave()
{
    if (FSlave >= 0)
        ::close(FSlave);
    FSlave = -1;
}

void TPtyModule::Pump(short events, int waitMs)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, waitMs);
    pollfd p{FMaster, events, 0};
    ::poll(&p, 1, waitMs);
    QCoreApplication::processEvents();
}
