/*
 * Runs a throwaway PostgreSQL server in its own temporary folder for tests, reachable only through
 * a Unix socket in that folder. Start finds the newest installed server, makes the folder, runs
 * initdb, appends socket and fsync settings, rewrites the client authentication file and starts
 * the server with pg_ctl. Restart, Stop, Psql and the helpers built on Psql all use the folder
 * Start created, so Start must come first. When the process is root, initdb and pg_ctl run as the
 * nobody user through setpriv, and the folder is handed to that user. Every child process goes
 * through Run, which leaves its failure text in FError.
 */
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

namespace {

// Run applies this limit separately to starting and to finishing, so one call can wait up to twice
// as long.
constexpr int ServerMs = 120000;  // initdb, start and stop on a busy machine

struct TUnprivileged {
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// When the passwd lookup finds no "nobody" entry, a fixed id pair is used instead.
TUnprivileged Nobody()
{
    const passwd* pw = getpwnam("nobody");
    return pw ? TUnprivileged{pw->pw_uid, pw->pw_gid} : TUnprivileged{65534, 65534};
}

bool IsRoot()
{
    return geteuid() == 0;
}

}  // namespace

// Backslashes are doubled before quotes are escaped; the other order would double the backslash
// added for each quote. For example, a'b becomes 'a\'b'. The result is used both in
// postgresql.conf and in libpq connection strings.
QString PgQuoted(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

TPgServer::TPgServer() = default;

// A server still marked running is stopped in immediate mode, so the temporary folder is not
// removed under a live server.
TPgServer::~TPgServer()
{
    if (FRunning)
        Stop(true);
}

// Picks the highest numbered version folder that contains pg_ctl, compared as versions so that 16
// beats 9. A name that does not parse gives a null version, which never beats the starting null,
// so it is skipped. Returns an empty string if nothing matches, and the folder is rescanned on
// every call.
QString TPgServer::BinFolder()
{
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& v : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFile::exists(base.filePath(v + QStringLiteral("/bin/pg_ctl"))) && n > bestVersion) {
            bestVersion = n;
            best = base.filePath(v + QStringLiteral("/bin"));
        }
    }
    return best;
}

// Returns the whole command line with the program first; callers split it with first() and mid(1).
// As root, setpriv switches user and group and drops supplementary groups before running the
// program.
QStringList TPgServer::Unprivileged(const QString& program, const QStringList& arguments)
{
    if (!IsRoot())
        return QStringList{program} + arguments;
    const TUnprivileged who = Nobody();
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(who.Uid),
                       QStringLiteral("--regid=%1").arg(who.Gid), QStringLiteral("--clear-groups"),
                       QStringLiteral("--"), program} +
           arguments;
}

// Only the folder itself changes owner, which is enough for initdb run as nobody to create the
// data folder inside it.
bool TPgServer::GiveToUnprivileged(const QString& path)
{
    if (!IsRoot())
        return true;
    const TUnprivileged who = Nobody();
    return chown(QFile::encodeName(path).constData(), who.Uid, who.Gid) == 0;
}

// Returns false on a failed start, a timeout or a nonzero or abnormal exit. output is filled
// before the exit check, so a caller still gets stdout from a failed run.
bool TPgServer::Run(const QString& program, const QStringList& arguments, QString* output, const QString& input)
{
    QProcess p;
    // The unprivileged user cannot enter root's home, pg_ctl's default.
    p.setWorkingDirectory(FFolder ? FFolder->path() : QDir::tempPath());
    p.start(program, arguments);
    if (!p.waitForStarted(ServerMs)) {
        FError = program + QStringLiteral(": ") + p.errorString();
        return false;
    }
    if (!input.isEmpty())
        p.write(input.toUtf8());
    // The write channel is closed even when there is no input, so psql reading "-f -" sees end of
    // input instead of waiting.
    p.closeWriteChannel();
    if (!p.waitForFinished(ServerMs)) {
        p.kill();
        p.waitForFinished();
        FError = program + QStringLiteral(" did not finish");
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The error text is stderr followed by stdout, since psql may report on either.
        FError = QString::fromUtf8(p.readAllStandardError()) + out;
        return false;
    }
    return true;
}

bool TPgServer::Start(const TOptions& options)
{
    const QString bin = BinFolder();
    if (bin.isEmpty()) {
        FError = QStringLiteral("no PostgreSQL server in /usr/lib/postgresql (scripts/install-deps installs it)");
        return false;
    }
    // Short and in /tmp: a socket path has at most 107 bytes, and the
    // unprivileged user must reach it.
    FFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/scales-pg-XXXXXX"));
    if (!FFolder->isValid() || !GiveToUnprivileged(FFolder->path())) {
        FError = QStringLiteral("no temporary folder for the server");
        return false;
    }
    const QString data = FFolder->filePath(QStringLiteral("data"));
    const QStringList initdb = Unprivileged(bin + QStringLiteral("/initdb"),
                                            {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                                             QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                             QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
    // initdb creates the superuser "postgres" with trust authentication, so later psql calls need
    // no password.
    if (!Run(initdb.first(), initdb.mid(1)))
        return false;

    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // Appending keeps initdb's settings, and because a later line in postgresql.conf overrides an
    // earlier one, these take effect. An empty listen_addresses turns off TCP, leaving only the
    // socket in the folder.
    if (!conf.open(QIODevice::Append)) {
        FError = QStringLiteral("cannot add to postgresql.conf");
        return false;
    }
    conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = %1\nfsync = %2\n")
                   .arg(PgQuoted(FFolder->path()), options.bFsync ? QStringLiteral("on") : QStringLiteral("off"))
                   .toUtf8());
    conf.close();
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    // Truncating drops initdb's rules. The caller's HbaLines come first because the first matching
    // line decides, so the closing "local all all trust" applies only to connections they do not
    // match.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FError = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    hba.write((options.HbaLines.join(QLatin1Char('\n')) + QStringLiteral("\nlocal all all trust\n")).toUtf8());
    hba.close();
    FRunning = Restart();
    return FRunning;
}

// Requires the folder made by Start. "-w -t 120" makes pg_ctl wait up to 120 seconds for the
// server to accept connections, and its log goes to server.log in the folder.
bool TPgServer::Restart()
{
    const QString data = FFolder->filePath(QStringLiteral("data"));
    const QStringList start = Unprivileged(
        BinFolder() + QStringLiteral("/pg_ctl"),
        {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-D"),
         data, QStringLiteral("-l"), FFolder->filePath(QStringLiteral("server.log"))});
    FRunning = Run(start.first(), start.mid(1));
    return FRunning;
}

bool TPgServer::Stop(bool bImmediate)
{
    const QStringList stop = Unprivileged(BinFolder() + QStringLiteral("/pg_ctl"),
                                          {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                                           bImmediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                                           QStringLiteral("-D"), FFolder->filePath(QStringLiteral("data"))});
    const bool stopped = Run(stop.first(), stop.mid(1));
    // A failed stop leaves the server marked running, so the destructor tries again in immediate
    // mode.
    FRunning = !stopped;
    return stopped;
}

QString TPgServer::SocketFolder() const
{
    return FFolder ? FFolder->path() : QString();
}

// host is set to the socket folder, an absolute path, so libpq connects through the Unix socket
// rather than TCP.
QString TPgServer::ConnInfo(const QString& database, const QString& user) const
{
    return QStringLiteral("host=%1 dbname=%2 user=%3").arg(PgQuoted(SocketFolder()), PgQuoted(database), PgQuoted(user));
}

// -X skips any psqlrc and -A -t print bare unaligned rows without headers, so output holds only
// values. ON_ERROR_STOP makes the first SQL error a nonzero exit, and "-f -" reads the SQL that
// Run writes to stdin.
bool TPgServer::Psql(const QString& database, const QString& sql, QString* output, const QString& user)
{
    return Run(BinFolder() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), ConnInfo(database, user),
                QStringLiteral("-f"), QStringLiteral("-")},
               output, sql);
}

bool TPgServer::RunFile(const QString& database, const QString& path, const QString& user)
{
    return Run(BinFolder() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-d"), ConnInfo(database, user), QStringLiteral("-f"), path});
}

// A failed query and an empty result both come back as an empty string.
QString TPgServer::Value(const QString& database, const QString& sql)
{
    QString out;
    if (!Psql(database, sql, &out))
        return {};
    return out.trimmed();
}

// Embedded double quotes are doubled so each name stays one quoted identifier; the statement runs
// while connected to the "postgres" database.
bool TPgServer::CreateDatabase(const QString& name, const QString& owner)
{
    QString quotedName = name;
    quotedName.replace(QLatin1Char('"'), QLatin1String("\"\""));
    QString quotedOwner = owner;
    quotedOwner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return Psql(QStringLiteral("postgres"),
                QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\";").arg(quotedName, quotedOwner));
}
