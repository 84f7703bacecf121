// The far end of a serial line for tests: a pseudo-terminal pair whose
// master side the test plays as the module, while the program opens the
// slave path as a typed port name. Closing the master pulls the adapter.
//
// Header-only; needs QtCore and -lutil (openpty).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <pty.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

class TPtyModule {
public:
    // A raw line both ways. The pair keeps a slave descriptor of its own so
    // that the master stays usable while the program has the port closed;
    // bytes sent then wait in the slave's input queue.
    TPtyModule()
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
    ~TPtyModule()
    {
        CloseMaster();
        CloseSlave();
    }
    TPtyModule(const TPtyModule&) = delete;
    TPtyModule& operator=(const TPtyModule&) = delete;

    bool IsValid() const { return FMaster >= 0; }
    QString SlavePath() const { return FSlavePath; }
    int MasterFd() const { return FMaster; }

    // Sends all bytes, processing events while the line is full so that the
    // program on the same thread can drain it. False when the master is
    // gone or the deadline passed.
    bool Send(const QByteArray& bytes, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        qsizetype done = 0;
        while (done < bytes.size()) {
            if (FMaster < 0)
                return false;
            const ssize_t n = ::write(FMaster, bytes.constData() + done, bytes.size() - done);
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

    // Everything that arrived so far, without waiting.
    QByteArray ReadAvailable()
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

    // Processes events and reads until at least count bytes have arrived or
    // the deadline passed; returns what arrived.
    QByteArray Receive(qsizetype count, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray out = ReadAvailable();
        while (out.size() < count && !deadline.hasExpired() && FMaster >= 0) {
            Pump(POLLIN, 5);
            out += ReadAvailable();
        }
        return out;
    }

    // Receives until needle shows up in what arrived; returns everything
    // read, or what arrived when the deadline passed.
    QByteArray ReceiveUntil(const QByteArray& needle, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray out = ReadAvailable();
        while (!out.contains(needle) && !deadline.hasExpired() && FMaster >= 0) {
            Pump(POLLIN, 5);
            out += ReadAvailable();
        }
        return out;
    }

    // Bytes waiting in the slave's input queue, not yet read by anyone;
    // -1 without a slave descriptor of our own.
    int SlaveInputQueued() const
    {
        int n = 0;
        if (FSlave < 0 || ::ioctl(FSlave, TIOCINQ, &n) != 0)
            return -1;
        return n;
    }

    // Pulls the far end: the program's descriptor hangs up.
    void CloseMaster()
    {
        if (FMaster >= 0)
            ::close(FMaster);
        FMaster = -1;
    }
    // Without it, nobody but the program holds the slave.
    void CloseSlave()
    {
        if (FSlave >= 0)
            ::close(FSlave);
        FSlave = -1;
    }

private:
    // Runs the event loop once, then waits briefly for the master.
    void Pump(short events, int waitMs)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, waitMs);
        pollfd p{FMaster, events, 0};
        ::poll(&p, 1, waitMs);
        QCoreApplication::processEvents();
    }

    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
};
