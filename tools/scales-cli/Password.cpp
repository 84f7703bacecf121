/*
 * Reads the calibration password either from the terminal without echo or from the first line of a
 * file. Both paths end in AsTyped, which drops a trailing carriage return, cuts the text to
 * MaxPasswordLength and wipes the raw bytes. Every refusal throws ECliFailure with the Usage
 * status.
 */
#include "Password.h"

#include "CliText.h"
#include "ExitStatus.h"

#include <QFile>

#include "NoEchoPrompt.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t MaxFileBytes = 4096;

void Wipe(std::string& s)
{
    scales::WipeText(s);
}

// The console's box takes no more; longer text is cut as it would be.
QString AsTyped(std::string& bytes)
{
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    // QString::left counts UTF-16 code units, so a 300-character line keeps its first 255.
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).left(MaxPasswordLength);
    Wipe(bytes);
    return text;
}

[[noreturn]] void Refuse(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

}  // namespace

std::optional<QString> AskPassword(const QString& prompt)
{
    // The terminal is opened directly, so the prompt works even when standard input and output are
    // redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Refuse(TCliText::tr("no terminal to ask for the calibration password on: give --password-file FILE"));
    const QByteArray shown = (prompt + QStringLiteral(": ")).toUtf8();
    termios probe;
    // tcgetattr fails on a descriptor that is not a terminal, and that case is refused like a
    // missing terminal.
    if (tcgetattr(fd, &probe) != 0) {
        ::close(fd);
        Refuse(TCliText::tr("no terminal to ask for the calibration password on: give --password-file FILE"));
    }
    std::optional<std::string> line = scales::ReadNoEchoLine(fd, fd, shown.toStdString());
    ::close(fd);
    // End of input at the prompt: the password box's Cancel.
    if (!line)
        return std::nullopt;
    return AsTyped(*line);
}

QString PasswordFromFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Never blocking on a FIFO; only a regular file is read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        Refuse(TCliText::tr("cannot read the password file %1: %2")
                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // When fstat fails, st stays zeroed, matches none of the types below and ends in the generic
    // message.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISFIFO(st.st_mode))
            Refuse(TCliText::tr("the password file %1 is a FIFO, not a regular file").arg(path));
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            Refuse(TCliText::tr("the password file %1 is a device, not a regular file").arg(path));
        if (S_ISDIR(st.st_mode))
            Refuse(TCliText::tr("the password file %1 is a folder, not a regular file").arg(path));
        Refuse(TCliText::tr("the password file %1 is not a regular file").arg(path));
    }
    // A password is a line; a larger file is some other file given by mistake.
    if (st.st_size > off_t(MaxFileBytes)) {
        ::close(fd);
        Refuse(TCliText::tr("the password file %1 is larger than %2 bytes").arg(path).arg(MaxFileBytes));
    }
    // Any group or other bit refuses the file: mode 0640 gives 040 here and is reported as 0640.
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        Refuse(TCliText::tr("the password file %1 may be read by others (mode %2): it must have mode 0600")
                   .arg(path, QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))));
    }
    std::string data(MaxFileBytes, '\0');
    std::size_t got = 0;
    // The loop stops at 4096 bytes even if the file grew after fstat, and it retries reads cut
    // short by a signal.
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    // Only the text before the first line feed counts; without one, everything read is the
    // password.
    const std::size_t end = std::string_view(data.data(), got).find('\n');
    std::string line(data.data(), end == std::string_view::npos ? got : end);
    Wipe(data);
    return AsTyped(line);
}
