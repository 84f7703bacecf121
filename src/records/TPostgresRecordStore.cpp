/*
 * Opens the line's shared PostgreSQL database and turns its errors into short messages for the
 * operator. OpenDatabase parses FConnInfo with QpsqlConnection, applies host, database, user and
 * options, and returns the open error, or an empty QSqlError once connected. FailureMessage
 * reduces the server text with ShortServerMessage and wraps it according to the operation.
 */
#include "TPostgresRecordStore.h"

#include "ERecordStoreError.h"
#include "PgConnInfo.h"

#include <QCoreApplication>
#include <QRegularExpression>

TPostgresRecordStore::TPostgresRecordStore(QString connInfo)
    : TSqlRecordStore(TSqlDialect::Postgres), FConnInfo(std::move(connInfo))
{
}

QSqlError TPostgresRecordStore::OpenDatabase(QSqlDatabase& db)
{
    // A parse problem is thrown rather than returned, so a bad connection string never reaches
    // db.open().
    const TQpsqlConnection c = QpsqlConnection(FConnInfo);
    if (!c.Problem.isEmpty())
        throw ERecordStoreError(c.Problem);
    db.setHostName(c.Host);
    db.setDatabaseName(c.DatabaseName);
    db.setUserName(c.User);
    db.setConnectOptions(c.ConnectOptions);
    if (!db.open())
        return db.lastError();
    return {};
}

QString TPostgresRecordStore::FailureMessage(TStoreOperation op, const QSqlError& error) const
{
    QString why = ShortServerMessage(error.databaseText());
    // A message with no server text, such as a driver-side failure, falls back to the driver's
    // text.
    if (why.isEmpty())
        why = error.driverText();
    switch (op) {
    case TStoreOperation::Save:
        return QCoreApplication::translate("Records", "记录未保存到数据库：%1").arg(why);
    case TStoreOperation::Push:
        // A push gets the bare reason, with no save or read wording around it.
        return why;
    case TStoreOperation::Read:
        // Read breaks out to the read message after the switch.
        break;
    }
    return QCoreApplication::translate("Records", "无法读取数据库中的记录：%1").arg(why);
}

QString ShortServerMessage(const QString& message, int limit)
{
    QString line;
    // Only the first non-blank line is kept, trimmed; an all-blank message leaves the line empty.
    for (const QString& l : message.split(QLatin1Char('\n'))) {
        if (!l.trimmed().isEmpty()) {
            line = l.trimmed();
            break;
        }
    }
    // libpq 15: connection to server on socket "..." failed: FATAL:  ...
    // The socket path or address it names is in iap.ini already.
    static const QRegularExpression preamble(QStringLiteral("^connection to server .*? failed: "));
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|PANIC):\\s+"));
    // Whether it was a connection failure is tested before the preamble is removed, since removing
    // it first would lose that.
    const bool connecting = line.contains(preamble);
    line.remove(preamble);
    // The severity is removed after the preamble, so "connection to server ... failed: FATAL:  x"
    // ends as just "x".
    line.remove(severity);
    if (connecting)
        line = QCoreApplication::translate("Records", "无法连接数据库服务器：%1").arg(line);
    // With limit 120, a 130-character line becomes its first 119 characters plus the ellipsis, 120
    // in all.
    if (line.size() > limit)
        line = line.left(limit - 1) + QChar(0x2026);
    return line;
}
