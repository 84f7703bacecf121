#include "TSqliteRecordStore.h"

#include "ERecordStoreError.h"
#include "RecordColumns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QThread>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite's primary result codes (the low byte of the extended one that
// QSqlError::nativeErrorCode holds).
constexpr int SqliteBusy = 5;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteFull = 13;

// How long a connection waits for another's lock.
constexpr int BusyMs = 10000;

// The journal's and shared-memory files go beside the database: the folder
// must take new files as well.
bool Writable(const QString& path)
{
    const auto allowed = [](const QString& p, int mode) {
        return faccessat(AT_FDCWD, QFile::encodeName(p).constData(), mode, AT_EACCESS) == 0;
    };
    const QFileInfo file(path);
    if (file.exists() && !allowed(path, W_OK))
        return false;
    return allowed(file.absolutePath(), W_OK | X_OK);
}

// Less than this left on the volume, a failed write counts as a full disk.
constexpr qint64 FullBelowBytes = 1 << 20;

// What the records file is when it is no regular file (a link followed),
// translated; empty for a regular file or none. SQLite would block on a
// FIFO and read a device, then call either "disk I/O error".
QString NotARegularFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QCoreApplication::translate("Records", "是一个文件夹");
    if (S_ISFIFO(st.st_mode))
        return QCoreApplication::translate("Records", "是一个管道（FIFO）");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QCoreApplication::translate("Records", "是一个设备文件");
    if (S_ISSOCK(st.st_mode))
        return QCoreApplication::translate("Records", "是一个套接字");
    return QCoreApplication::translate("Records", "不是普通文件");
}

}  // namespace

TSqliteRecordStore::TSqliteRecordStore(QString path, QString keyPath)
    : TSqlRecordStore(TSqlDialect::Sqlite),
      FPath(std::move(path)),
      FKeyPath(keyPath.isEmpty() ? StationKeyPathFor(FPath) : std::move(keyPath))
{
}

const TStationKey& TSqliteRecordStore::Key()
{
    if (!FKey)
        FKey = TStationKey::LoadOrCreate(FKeyPath);
    return *FKey;
}

void TSqliteRecordStore::Sign(TStoredRecord& record)
{
    record.PublicKey = Key().PublicKeyHex();
    record.Signature = Key().SignHex(record.CanonicalJson);
}

// The station's own records carry its own key; one that cannot be read
// vouches for none.
TKeyTrust TSqliteRecordStore::KeyTrust()
{
    QString own;
    try {
        own = Key().PublicKeyHex();
    } catch (const ERecordStoreError&) {
    }
    return [own](const TStoredRecord& record) { return !own.isEmpty() && record.PublicKey == own; };
}

QSqlError TSqliteRecordStore::OpenDatabase(QSqlDatabase& db)
{
    if (FPath.isEmpty())
        throw ERecordStoreError(QCoreApplication::translate("Records", "记录未保存：找不到用户的数据文件夹"));
    if (const QString kind = NotARegularFile(FPath); !kind.isEmpty())
        throw ERecordStoreError(QCoreApplication::translate("Records", "记录文件无法读取：%1 %2")
                                    .arg(QDir::toNativeSeparators(QFileInfo(FPath).absoluteFilePath()), kind));
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    db.setDatabaseName(FPath);
    // Another connection (the push, another console) may hold the write
    // lock for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyMs));
    if (!db.open())
        return db.lastError();
    // Going over to WAL does not wait for another connection's lock: while
    // the file is new, one that writes it at the same moment (the push, or
    // another console, making the tables) makes it fail for a moment. A file
    // that cannot be written keeps its journal mode without an error; its
    // first write fails, and says why.
    QSqlQuery pragma(db);
    const QDeadlineTimer deadline(BusyMs);
    while (!pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        if ((pragma.lastError().nativeErrorCode().toInt() & 0xFF) != SqliteBusy || deadline.hasExpired())
            return pragma.lastError();
        QThread::msleep(10);
    }
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return pragma.lastError();
    return {};
}

QSqlError TSqliteRecordStore::AfterInsert(QSqlDatabase& db, const QString& id)
{
    QSqlQuery queue(db);
    queue.prepare(QStringLiteral("INSERT INTO calibration_outbox (id) VALUES (?)"));
    queue.addBindValue(id);
    if (!queue.exec())
        return queue.lastError();
    return {};
}

QString TSqliteRecordStore::FailureMessage(TStoreOperation op, const QSqlError& error) const
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(FPath).absoluteFilePath());
    QString why = error.databaseText().trimmed();
    if (why.isEmpty())
        why = error.driverText().trimmed();
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    const QStorageInfo volume(QFileInfo(FPath).absolutePath());
    const bool full = code == SqliteFull ||
                      (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < FullBelowBytes);
    if (op == TStoreOperation::Save) {
        if (code == SqliteReadOnly || !Writable(FPath))
            return QCoreApplication::translate("Records", "记录文件 %1 只读，记录未保存").arg(shown);
        if (full)
            return QCoreApplication::translate("Records", "磁盘已满，记录未保存（%1）").arg(shown);
        return QCoreApplication::translate("Records", "记录未保存：%1（%2）").arg(why, shown);
    }
    if (op == TStoreOperation::Push)
        return QCoreApplication::translate("Records", "无法写入记录文件 %1：%2").arg(shown, why);
    return QCoreApplication::translate("Records", "记录文件无法读取：%1（%2）").arg(why, shown);
}

QList<TRecordRow> TSqliteRecordStore::Waiting(int limit, int serverRules, qint64 refusedBeforeMs)
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM calibration_outbox o JOIN calibration_records r ON r.id = o.id "
                                 "WHERE o.refused IS NULL OR o.refused_rules < ? OR o.refused_ms < ? ORDER BY o.rowid LIMIT ?")
                      .arg(RowColumns(true, QStringLiteral("r"))));
    query.addBindValue(serverRules);
    query.addBindValue(refusedBeforeMs);
    query.addBindValue(limit);
    if (!query.exec())
        Fail(TStoreOperation::Read, query.lastError());
    QList<TRecordRow> rows;
    while (query.next())
        rows.append(RowFrom(query, true));
    return rows;
}

qint64 TSqliteRecordStore::WaitingCount()
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM calibration_outbox")) || !query.next())
        Fail(TStoreOperation::Read, query.lastError());
    return query.value(0).toLongLong();
}

void TSqliteRecordStore::MarkPushed(const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    QSqlDatabase& db = Database(TStoreOperation::Push);
    if (const QSqlError e = BeginWrite(); e.isValid())
        Fail(TStoreOperation::Push, e);
    {
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM calibration_outbox WHERE id = ?"));
        for (const QString& id : ids) {
            remove.addBindValue(id);
            if (!remove.exec())
                FailRolledBack(TStoreOperation::Push, remove.lastError());
        }
    }
    if (!db.commit())
        FailRolledBack(TStoreOperation::Push, db.lastError());
}

void TSqliteRecordStore::SetAside(const QString& id, const QString& reason, int serverRules)
{
    QSqlDatabase& db = Database(TStoreOperation::Push);
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE calibration_outbox SET refused = ?, refused_rules = ?, refused_ms = ? WHERE id = ?"));
    update.addBindValue(reason);
    update.addBindValue(serverRules);
    update.addBindValue(QDateTime::currentMSecsSinceEpoch());
    update.addBindValue(id);
    if (!update.exec())
        Fail(TStoreOperation::Push, update.lastError());
}

QList<TSqliteRecordStore::TSetAside> TSqliteRecordStore::SetAsideRecords(int limit)
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT o.id, o.refused, o.refused_ms, r.serial_number FROM calibration_outbox o "
                                 "LEFT JOIN calibration_records r ON r.id = o.id WHERE o.refused IS NOT NULL "
                                 "ORDER BY o.refused_ms DESC, o.rowid DESC LIMIT ?"));
    query.addBindValue(limit);
    if (!query.exec())
        Fail(TStoreOperation::Read, query.lastError());
    QList<TSetAside> out;
    while (query.next())
        out.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                    UnescapeColumnText(query.value(3).toString())});
    return out;
}

qint64 TSqliteRecordStore::SetAsideCount()
{
    QSqlDatabase& db = Database(TStoreOperation::Read);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM calibration_outbox WHERE refused IS NOT NULL")) || !query.next())
        Fail(TStoreOperation::Read, query.lastError());
    return query.value(0).toLongLong();
}

QString TSqliteRecordStore::LastSetAsideText()
{
    const QList<TSetAside> last = SetAsideRecords(1);
    if (last.isEmpty())
        return {};
    const QString name = last.first().SerialNumber.isEmpty() ? last.first().Id : last.first().SerialNumber;
    //: a record set aside, named by its serial number, and why
    return QCoreApplication::translate("Records", "%1：%2").arg(name, last.first().Reason);
}

QString TSqliteRecordStore::Probe()
{
    try {
        WaitingCount();
        return {};
    } catch (const ERecordStoreError& e) {
        return e.Message();
    }
}
