// A PostgreSQL server of the test's own: initdb and pg_ctl from the Debian
// package, the cluster in a temporary folder, listening only on a Unix
// socket in that folder (no TCP port). PostgreSQL refuses to run as root;
// run as root, the server runs as nobody, who then owns the folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TPgServer {
public:
    struct TOptions {
        bool bFsync = false;     // off: the tests need no crash safety of the server's
        QStringList HbaLines;    // before the closing "local all all trust"
    };

    TPgServer();
    ~TPgServer();
    TPgServer(const TPgServer&) = delete;
    TPgServer& operator=(const TPgServer&) = delete;

    // Makes the cluster and starts it; false with Error() when that failed.
    bool Start(const TOptions& options);
    bool Start() { return Start(TOptions{}); }
    // Stops it (immediate: as a crash would) and starts the same cluster again.
    bool Stop(bool bImmediate = false);
    bool Restart();
    bool IsRunning() const { return FRunning; }

    QString Error() const { return FError; }
    QString SocketFolder() const;
    // A libpq connection string for `database` as `user` (the superuser
    // "postgres" by default), over the socket.
    QString ConnInfo(const QString& database, const QString& user = QStringLiteral("postgres")) const;

    // psql with ON_ERROR_STOP, as `user`: runs `sql`, or the file `path` with
    // RunFile. Gives the output (unaligned, tuples only) through `output`,
    // and psql's error text through Error() when it fails.
    bool Psql(const QString& database, const QString& sql, QString* output = nullptr,
              const QString& user = QStringLiteral("postgres"));
    bool RunFile(const QString& database, const QString& path, const QString& user = QStringLiteral("postgres"));
    // A single value of a query, as text; empty (with Error()) when it failed.
    QString Value(const QString& database, const QString& sql);
    bool CreateDatabase(const QString& name, const QString& owner = QStringLiteral("postgres"));

    // The newest PostgreSQL binaries the Debian package installed; empty
    // when there are none.
    static QString BinFolder();
    // The program and arguments that run `program` as the unprivileged user
    // when this process is root, else unchanged.
    static QStringList Unprivileged(const QString& program, const QStringList& arguments);
    // Makes `path` owned by that user (nothing when not root).
    static bool GiveToUnprivileged(const QString& path);

private:
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr,
             const QString& input = {});

    std::unique_ptr<QTemporaryDir> FFolder;
    QString FError;
    bool FRunning = false;
};

// A libpq value, quoted.
QString PgQuoted(const QString& value);
