// A line's shared records: a PostgreSQL database reached by the libpq
// connection string of iap.ini's [RECORDS] DATABASE=.
#pragma once

#include "SqlRecordStore.h"
#include "TStationKey.h"

#include <optional>

class TPostgresRecordStore : public TSqlRecordStore {
public:
    explicit TPostgresRecordStore(QString connInfo);

    // The key records saved here unsigned are signed with (a station's
    // push signs in its own file; this is for a station that saves here).
    void SetSigningKey(const TStationKey& key) { FKey = key; }

    // The version of the server's rules (its schema): a record it refused
    // is tried again once they are newer. Throws ERecordStoreError.
    int ServerRules();

protected:
    QSqlError OpenDatabase(QSqlDatabase& db) override;
    QString FailureMessage(TStoreOperation op, const QSqlError& error) const override;
    void Sign(TStoredRecord& record) override;
    // The keys the administrator registered, by login and station.
    TKeyTrust KeyTrust() override;

private:
    const QString FConnInfo;
    std::optional<TStationKey> FKey;
};

// The first line of a server's or libpq's message, without its severity and
// the "connection to server ... failed:" preamble, cut to `limit` characters
// (an ellipsis ending a cut one): short enough for a status bar.
QString ShortServerMessage(const QString& message, int limit = 120);
