/*
 * Supplies TSqlRecordStore's PostgreSQL hooks: opening from the libpq string, signing before a
 * save, a key-trust check built from station_logins, and failure wording. It also adds the
 * schema-version query. Each query gets its connection from the base class's Database() and
 * reports errors through its Fail().
 */
#include "PostgresRecordStore.h"

#include "ERecordStoreError.h"
#include "PgConnInfo.h"
#include "RecordColumns.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// station_logins holds the station as its column does: escaped.
QString EscapeForTrust(const QString& station)
{
    return EscapeColumnText(station);
}

}  // namespace

TPostgresRecordStore::TPostgresRecordStore(QString connInfo)
    : TSqlRecordStore(TSqlDialect::Postgres), FConnInfo(std::move(connInfo))
{
}

QSqlError TPostgresRecordStore::OpenDatabase(QSqlDatabase& db)
{
    // A string that is refused throws instead of returning a QSqlError. Only a failed open returns
    // one, and success returns an empty error.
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

void TPostgresRecordStore::Sign(TStoredRecord& record)
{
    // With no signing key set, the record keeps whatever key and signature it already had.
    if (!FKey)
        return;
    record.PublicKey = FKey->PublicKeyHex();
    record.Signature = FKey->SignHex(record.CanonicalJson);
}

TKeyTrust TPostgresRecordStore::KeyTrust()
{
    QSet<QString> registered;
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // login, station and key, each without a NUL: one text per registration.
    if (!query.exec(QStringLiteral("SELECT login, station, public_key FROM station_logins")))
        Fail(TStoreOperation::Read, query.lastError());
    // Each row becomes "login\0station\0key", and the NUL separators cannot run into text that
    // holds no NUL.
    while (query.next())
        registered.insert(query.value(0).toString() + QChar(0) + query.value(1).toString() + QChar(0) +
                          query.value(2).toString());
    // A row of version 1 names nobody who inserted it: its key must be
    // registered for its station under some login.
    QSet<QString> byStation;
    // Cutting through the first NUL leaves "station\0key", which holds whichever login registered
    // it.
    for (const QString& r : std::as_const(registered)) {
        const qsizetype cut = r.indexOf(QChar(0));
        byStation.insert(r.mid(cut + 1));
    }
    // The sets are captured by value, so the returned check makes no further database queries.
    return [registered, byStation](const TStoredRecord& record) {
        const QString station = EscapeForTrust(record.Station);
        if (record.InsertedBy.isEmpty())
            return byStation.contains(station + QChar(0) + record.PublicKey);
        return registered.contains(record.InsertedBy + QChar(0) + station + QChar(0) + record.PublicKey);
    };
}

int TPostgresRecordStore::ServerRules()
{
    QSqlDatabase& db = Database(TStoreOperation::Push);
    QSqlQuery query(db);
    // coalesce makes an empty version table read as 0; a failed query or a missing row goes to
    // Fail.
    if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM calibration_schema_version")) || !query.next())
        Fail(TStoreOperation::Push, query.lastError());
    return query.value(0).toInt();
}

QString TPostgresRecordStore::FailureMessage(TStoreOperation op, const QSqlError& error) const
{
    QString why = ShortServerMessage(error.databaseText());
    if (why.isEmpty())
        why = error.driverText();
    // Push returns the bare short message. Save and Read add a translated prefix, with Read
    // reaching the final return.
    switch (op) {
    case TStoreOperation::Save:
        return QCoreApplication::translate("Records", "记录未保存到数据库：%1").arg(why);
    case TStoreOperation::Push:
        return why;
    case TStoreOperation::Read:
        break;
    }
    return QCoreApplication::translate("Records", "无法读取数据库中的记录：%1").arg(why);
}

QString ShortServerMessage(const QString& message, int limit)
{
    QString line;
    // Keeps the first non-blank line, trimmed; an empty or all-blank message gives an empty
    // result.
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
    // The preamble is tested before it is removed so the connection label can still be added
    // afterwards; severity is stripped second because it follows the preamble.
    const bool connecting = line.contains(preamble);
    line.remove(preamble);
    line.remove(severity);
    if (connecting)
        line = QCoreApplication::translate("Records", "无法连接数据库服务器：%1").arg(line);
    // With the default limit, a 130-character line becomes its first 119 characters plus the
    // ellipsis, 120 in all.
    if (line.size() > limit)
        line = line.left(limit - 1) + QChar(0x2026);
    return line;
}
