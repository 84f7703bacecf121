/*
 * Runs the built scales-cli as a script would, from a copy in a temporary station folder of its
 * own. The constructor makes bin, config and home folders and copies the program into bin;
 * WriteSettings and WriteProfile then place its settings and profiles, and Environment gives a
 * child only PATH, the station's folders, a locale and UTC. Run prepares a process with Process,
 * starts it and hands it to Finish, which keeps the event loop running until the child ends or the
 * time-out passes. MakeOddFile and Hex build test inputs.
 */
#include "CliProcess.h"

#include "EventLoop.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

TCliStation::TCliStation()
{
    // If any folder cannot be made, FValid stays false and the program is not copied.
    if (!FDir.isValid() || !QDir().mkpath(BinDir()) || !QDir().mkpath(ConfigDir()) ||
        !QDir().mkpath(FDir.filePath(QStringLiteral("home"))))
        return;
    // The settings file is looked for beside the program itself.
    FValid = QFile::copy(QStringLiteral(SCALES_CLI), Program()) &&
             QFile::setPermissions(Program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
}

bool TCliStation::WriteSettings(const QByteArray& text) const
{
    const QString path = BinDir() + QStringLiteral("/iap.ini");
    if (text.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool TCliStation::WriteProfile(const QString& name, const QByteArray& text) const
{
    const QString dir = ConfigDir() + QStringLiteral("/quorvane-scales/profiles");
    QFile f(dir + QLatin1Char('/') + name + QStringLiteral(".ini"));
    return QDir().mkpath(dir) && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QProcessEnvironment TCliStation::Environment(const QString& locale) const
{
    // Starts from an empty environment, so apart from PATH nothing of the caller's reaches the
    // program; TZ fixes the time zone at UTC.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), FDir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigDir());
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return env;
}

std::unique_ptr<QProcess> TCliStation::Process(const QStringList& args, const QString& locale) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(Environment(locale));
    p->setProgram(Program());
    p->setArguments(args);
    return p;
}

TCliResult TCliStation::Run(const QStringList& args, const QString& locale, int timeoutMs) const
{
    const std::unique_ptr<QProcess> p = Process(args, locale);
    p->start();
    return Finish(*p, timeoutMs);
}

TCliResult Finish(QProcess& process, int timeoutMs)
{
    TCliResult r;
    if (process.state() == QProcess::Starting)
        process.waitForStarted(5000);
    IdleUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // On time-out the child is killed, and bFinished and ExitCode keep their defaults, false and
    // -1; a crash leaves bFinished false but sets the exit code.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        r.bFinished = process.exitStatus() == QProcess::NormalExit;
        r.ExitCode = process.exitCode();
    }
    // Output is collected in both cases, so a killed process's partial output is still there.
    r.Out = process.readAllStandardOutput();
    r.Err = process.readAllStandardError();
    return r;
}

QList<QByteArray> TCliResult::OutLines() const
{
    // "a\nb\n" splits into "a", "b", "" and the empty last part is dropped; "a\n\n" leaves "a",
    // "".
    QList<QByteArray> lines = Out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool MakeOddFile(const QString& path, const QString& kind, const QByteArray& large)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("folder"))
        return ::mkdir(name.constData(), 0700) == 0;
    // Any other kind writes large's bytes, and chmod then sets mode 0600 whatever mode the file
    // was created with.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(large) != large.size())
        return false;
    f.close();
    return ::chmod(name.constData(), 0600) == 0;
}

QByteArray Hex(const char* spaced)
{
    // The spaces are removed before decoding, so "01 22 00" gives the three bytes 0x01, 0x22,
    // 0x00.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}
