/*
 * Gives each test a fresh store on either back end. Start brings up the PostgreSQL server.
 * NewStore makes a new SQLite file in the fixture's temporary folder, or a new database on that
 * server, and reports its name through `where`. Exec then runs SQL against that same file or
 * database on a connection of its own. One counter names both stores and Exec connections, so no
 * two clash within a fixture.
 */
#include "StoreFixture.h"

#include "ERecordStoreError.h"
#include "PostgresRecordStore.h"
#include "TSqliteRecordStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool TStoreFixture::Start(const TPgServer::TOptions& options)
{
    if (!FFolder.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    if (!FServer.Start(options)) {
        FError = FServer.Error();
        return false;
    }
    return true;
}

QString TStoreFixture::NewName()
{
    // The counter is shared with Exec's connection names: a store may be "store_1" and the next
    // one "store_3".
    return QStringLiteral("store_%1").arg(++FCount);
}

std::unique_ptr<TSqlRecordStore> TStoreFixture::NewStore(const QString& backEnd, QString* where, bool bAudited)
{
    const QString name = NewName();
    if (backEnd == Sqlite) {
        const QString path = FFolder.filePath(name + QStringLiteral(".sqlite"));
        if (where)
            *where = path;
        return std::make_unique<TSqliteRecordStore>(path);
    }
    if (!FServer.CreateDatabase(name))
        return nullptr;
    if (where)
        *where = name;
    auto store = std::make_unique<TPostgresRecordStore>(FServer.ConnInfo(name));
    // Every PostgreSQL store of one fixture loads the same key file, so all of them sign with one
    // key.
    store->SetSigningKey(TStationKey::LoadOrCreate(FFolder.filePath(QStringLiteral("postgres-station-key"))));
    if (!bAudited) {
        // The store's own behaviour with any bytes: without the insert
        // check, which tst_audit tries.
        try {
            // The count makes the store open the fresh database first; the DROP below needs
            // calibration_records and its trigger to exist already.
            store->Count({});
        } catch (const ERecordStoreError& e) {
            FError = e.Message();
            qWarning("%s", qPrintable(FError));
            return nullptr;
        }
        if (!FServer.Psql(name, QStringLiteral("DROP TRIGGER calibration_records_check ON calibration_records"))) {
            FError = FServer.Error();
            qWarning("%s", qPrintable(FError));
            return nullptr;
        }
    }
    return store;
}

bool TStoreFixture::Exec(const QString& backEnd, const QString& where, const QString& sql, const QVariantList& values)
{
    const QString connection = QStringLiteral("fixture-") + NewName();
    bool done = false;
    {
        // The scope ends the QSqlDatabase and the query before removeDatabase; Qt warns if a
        // connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(backEnd == Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                    connection);
        if (backEnd == Sqlite)
            db.setDatabaseName(where);
        else
            db.setConnectOptions(FServer.ConnInfo(where));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& v : values)
                query.addBindValue(v);
            // On success FError is left as it was, so it may still hold an earlier failure's text.
            done = query.exec();
            if (!done)
                FError = query.lastError().text();
        } else {
            FError = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}
