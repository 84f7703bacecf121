/*
 * Gives a child process a raw pseudo-terminal at 38400 baud as its standard input, output and
 * error. Type writes to the master as keystrokes, and Output collects what the process printed.
 */
#include "PtyTerminal.h"

#include <QProcess>

#include <cerrno>
#include <unistd.h>

TPtyTerminal::TPtyTerminal()
{
    OpenRawPty(FPty, B38400);
}

TPtyTerminal::~TPtyTerminal()
{
    CloseRawPty(FPty);
}

void TPtyTerminal::Attach(QProcess& process) const
{
    const QString path = QString::fromStdString(FPty.SlavePath);
    // All three streams open the same slave path, so output and errors interleave as on one
    // screen.
    process.setStandardInputFile(path);
    process.setStandardOutputFile(path);
    process.setStandardErrorFile(path);
}

bool TPtyTerminal::Type(const QByteArray& keys)
{
    qsizetype done = 0;
    while (done < keys.size()) {
        // Retries until every byte is written; EINTR and EAGAIN retry at once, without waiting.
        const ssize_t n = ::write(FPty.Master, keys.constData() + done, std::size_t(keys.size() - done));
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (n > 0)
            done += n;
    }
    return true;
}

const QByteArray& TPtyTerminal::Output()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(FPty.Master, buffer, sizeof buffer);
        // Appends to FOutput, so each call returns everything read over the object's life; reading
        // stops at the first empty read or at an error other than EINTR.
        if (n > 0)
            FOutput.append(buffer, n);
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    return FOutput;
}
