// A line's shared records: a PostgreSQL database reached by the libpq
// connection string of iap.ini's [RECORDS] DATABASE=.
#pragma once

#include "TSqlRecordStore.h"

class TPostgresRecordStore : public TSqlRecordStore {
public:
    explicit TPostgresRecordStore(QString connInfo);

protected:
    QSqlError OpenDatabase(QSqlDatabase& db) override;
    QString FailureMessage(TStoreOperation op, const QSqlError& error) const override;

private:
    const QString FConnInfo;
};

// The first line of a server's or libpq's message, without its severity and
// the "connection to server ... failed:" preamble, cut to `limit` characters
// (an ellipsis ending a cut one): short enough for a status bar.
QString ShortServerMessage(const QString& message, int limit = 120);
