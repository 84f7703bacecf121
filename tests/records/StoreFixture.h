// The store tests' two back ends: a fresh SQLite file or a fresh PostgreSQL
// database for each store, and SQL run on either behind the store's back.
#pragma once

#include "PgServer.h"
#include "SqlRecordStore.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

class TStoreFixture {
public:
    // Starts the server; false with Error().
    bool Start(const TPgServer::TOptions& options = {});
    QString Error() const { return FError; }
    TPgServer& Server() { return FServer; }
    QString Folder() const { return FFolder.path(); }

    // backEnd "sqlite" or "postgresql"; `where` names the file or database
    // for Exec. A PostgreSQL store signs with a key of the fixture's; its
    // database checks inserts only when `bAudited`.
    std::unique_ptr<TSqlRecordStore> NewStore(const QString& backEnd, QString* where = nullptr, bool bAudited = false);
    // A name no other store of this run has.
    QString NewName();

    // `sql` with `values` bound, on a connection of its own; false with Error().
    bool Exec(const QString& backEnd, const QString& where, const QString& sql, const QVariantList& values = {});

private:
    TPgServer FServer;
    QTemporaryDir FFolder;
    QString FError;
    int FCount = 0;
};

// The back ends as the data tables name them.
inline const QString Sqlite = QStringLiteral("sqlite");
inline const QString Postgres = QStringLiteral("postgresql");
