// The libpq connection string of iap.ini's [RECORDS] DATABASE=, taken apart
// and handed to Qt's PostgreSQL driver whole: every libpq option (service,
// sslmode, passfile ...) reaches libpq as written.
#pragma once

#include <QList>
#include <QString>

struct TPgOption {
    QString Key;
    QString Value;
    bool operator==(const TPgOption&) const = default;
};

// The keyword = value pairs of a libpq connection string as libpq's own
// PQconninfoParse reads them: each keyword once (the last given), in libpq's
// order of its options. On an error (syntax, an unknown keyword, a URI),
// Problem says why (translated, with libpq's text).
struct TPgConnInfo {
    QList<TPgOption> Options;
    QString Problem;
};
TPgConnInfo ParseConnInfo(const QString& connInfo);

// What the driver gets. Qt builds libpq's string from the host, database
// name and user it is given, quoted, followed by its connect options with
// every ';' made a blank: values with a ';' can go only the first way.
struct TQpsqlConnection {
    QString Host;
    QString DatabaseName;
    QString User;
    QString ConnectOptions;
    QString Problem;  // translated; set, nothing else is
};

// Seconds libpq gives a server to answer, unless the string says.
constexpr int DefaultConnectTimeoutSeconds = 5;

// A password in the string is refused: it belongs in ~/.pgpass or the file
// PGPASSFILE or the passfile option names, never in iap.ini.
TQpsqlConnection QpsqlConnection(const QString& connInfo);

// A value quoted as libpq reads it back.
QString QuotedConnValue(const QString& value);
