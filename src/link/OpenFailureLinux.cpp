// Linux side of the open failure: errno of a probing open, lock files, groups.
#include "OpenFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The group the hint names: the device's own, else the one Debian gives
// serial adapters.
QString DeviceGroup(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && st.st_gid != 0) {
        if (const group* g = ::getgrgid(st.st_gid))
            return QString::fromLocal8Bit(g->gr_name);
    }
    return QStringLiteral("dialout");
}

// The largest process id the kernel hands out.
std::int64_t MaxPid()
{
    QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
    bool ok = false;
    std::int64_t max = 0;
    if (file.open(QIODevice::ReadOnly))
        max = file.readLine(32).trimmed().toLongLong(&ok);
    return ok && max > 1 ? max : 4194304;  // the kernel's own limit
}

// A zombie has ended and holds no device, though kill() still reaches it.
bool IsZombie(std::int64_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the name may hold anything, the state follows its last ')'.
    const QByteArray stat = file.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.size() > close + 2 && (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

}  // namespace

std::int64_t LockTextPid(const QByteArray& text)
{
    // The first line alone: UUCP locks hold just the number, Qt's add the
    // program and host on the lines after it.
    const qsizetype feed = text.indexOf('\n');
    const QByteArray first = feed < 0 ? text : text.left(feed);
    qsizetype i = 0;
    while (i < first.size() && (first[i] == ' ' || first[i] == '\t'))
        ++i;
    if (i == first.size())
        return 0;
    std::int64_t pid = 0;
    const std::int64_t max = MaxPid();
    for (; i < first.size(); ++i) {
        if (first[i] < '0' || first[i] > '9')
            return 0;
        pid = pid * 10 + (first[i] - '0');
        if (pid > max)
            return 0;
    }
    return pid >= 1 ? pid : 0;
}

std::int64_t LockTextHolder(const QByteArray& text)
{
    const std::int64_t pid = LockTextPid(text);
    if (pid == 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM) || IsZombie(pid))
        return 0;
    return pid;
}

namespace {

// The process a lock file names, when it still runs.
std::int64_t LockHolder(const QString& location)
{
    for (const QString& path : LockFilePaths(location)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const std::int64_t pid = LockTextHolder(file.read(256)))
            return pid;
    }
    return 0;
}

// A process that has the device open though no lock file names it (one
// that took it exclusively): the first whose open files include it.
std::int64_t OpenFileHolder(const QString& location)
{
    const QString device = QFileInfo(location).canonicalFilePath();
    if (device.isEmpty())
        return 0;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : processes) {
        bool ok = false;
        const std::int64_t pid = name.toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
                return pid;
        }
    }
    return 0;
}

}  // namespace

QString ProcessName(std::int64_t pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine(64)).trimmed();
}

QStringList LockFilePaths(const QString& location)
{
    QStringList names;
    for (const QString& path : {location, QFileInfo(location).canonicalFilePath()}) {
        if (path.isEmpty())
            continue;
        QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (!names.contains(name))
            names << name;
    }
    QStringList paths;
    for (const char* dir : {"/var/lock", "/run/lock"}) {
        for (const QString& name : names)
            paths << QString::fromLatin1(dir) + QStringLiteral("/LCK..") + name;
    }
    return paths;
}

TOpenFailure ProbeOpenFailure(const QString& location)
{
    TOpenFailure failure;
    const QByteArray path = QFile::encodeName(location);
    struct stat st {};
    if (location.isEmpty() || ::stat(path.constData(), &st) != 0) {
        failure.Cause = TOpenCause::NoDevice;
        return failure;
    }
    if ((failure.Pid = LockHolder(location)) != 0) {
        failure.Cause = TOpenCause::InUse;
        failure.Program = ProcessName(failure.Pid);
        return failure;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        return failure;  // it opens: the failure came later, in the settings
    }
    switch (error) {
    case EACCES:
    case EPERM:
        failure.Cause = TOpenCause::NoPermission;
        failure.Group = DeviceGroup(path);
        break;
    case EBUSY:
        failure.Cause = TOpenCause::InUse;
        failure.Pid = OpenFileHolder(location);
        failure.Program = ProcessName(failure.Pid);
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:  // a pseudo-terminal whose far end is gone
        failure.Cause = TOpenCause::NoDevice;
        break;
    default:
        failure.SystemText = QString::fromLocal8Bit(std::strerror(error));
        break;
    }
    return failure;
}

QString OpenFailureLine(const TOpenFailure& failure)
{
    switch (failure.Cause) {
    case TOpenCause::NoPermission:
        return QCoreApplication::translate("TComm", "没有权限：用户不在 %1 组中（加入该组后需重新登录）")
            .arg(failure.Group);
    case TOpenCause::NoDevice:
        return QCoreApplication::translate("TComm", "设备不存在");
    case TOpenCause::InUse:
        if (failure.Pid > 0 && !failure.Program.isEmpty())
            return QCoreApplication::translate("TComm", "已被另一个程序占用（%1，进程号 %2）")
                .arg(failure.Program)
                .arg(failure.Pid);
        if (failure.Pid > 0)
            return QCoreApplication::translate("TComm", "已被另一个程序占用（进程号 %1）").arg(failure.Pid);
        return QCoreApplication::translate("TComm", "已被另一个程序占用");
    case TOpenCause::Other:
        break;
    }
    return failure.SystemText;
}
