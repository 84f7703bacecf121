/*
 * Opens a pseudo-terminal pair with raw mode and the speed applied at creation, then makes the
 * master non-blocking and both ends close-on-exec; CloseRawPty closes whichever ends are open and
 * sets both to -1, so calling it twice is harmless.
 */
#include "RawPty.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <climits>

bool OpenRawPty(TRawPty& pty, speed_t speed)
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, speed);
    cfsetospeed(&raw, speed);
    char name[PATH_MAX] = {};
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        return false;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    pty.Master = master;
    pty.Slave = slave;
    pty.SlavePath = name;
    return true;
}

void CloseRawPty(TRawPty& pty)
{
    if (pty.Slave >= 0)
        ::close(pty.Slave);
    if (pty.Master >= 0)
        ::close(pty.Master);
    pty.Master = pty.Slave = -1;
}
