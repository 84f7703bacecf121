// The push of a station's outbox to the shared database, on a thread of its
// own so that a server that hangs holds up nothing else. A record leaves the
// outbox only after the server's commit; the insert does nothing for an id
// the server has, so a push cut off anywhere is simply done again. A record
// the server refuses, or holds another record under its id, is set aside in
// the outbox with the reason, and the others go on.
#pragma once

#include "SqlRecordStore.h"
#include "UploadStatus.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class QTimer;
class TPostgresRecordStore;
class TSqliteRecordStore;

struct TPushTiming {
    int FirstRetryMs = 5000;  // after a failure; doubled after each one
    int MaxRetryMs = 60000;   // ... up to this: once a minute while records wait
    int BatchSize = 200;      // records a server transaction
};

class TRecordPusher : public QObject {
    Q_OBJECT
public:
    // Nothing is opened here: the stores belong to the thread the pusher
    // runs on, which makes them at the first push and ends them with it.
    TRecordPusher(QString localPath, QString connInfo, TPushTiming timing);
    ~TRecordPusher() override;

    // A push soon, asked from any thread; asks made before it starts count
    // once.
    void Nudge();

signals:
    void StatusChanged(const TUploadStatus& status);

private:
    void Push();
    void PushBatch(const QList<TRecordRow>& rows, int rules);
    void Settle(const TSqlRecordStore::TAppended& appended, int rules);
    QString LastSetAside();
    void PushSalvaged(TUploadStatus& status);
    void Report(const TUploadStatus& status);

    const QString FLocalPath;
    const QString FConnInfo;
    const TPushTiming FTiming;
    std::unique_ptr<TSqliteRecordStore> FLocal;
    std::unique_ptr<TPostgresRecordStore> FServer;
    QTimer* FRetry;
    int FRetryMs;
    TUploadStatus FStatus;
    std::atomic<bool> FNudged{false};
    const qint64 FStartedMs;  // set aside before this: tried again once in this run
    QSet<QString> FSalvaged;  // read from a damaged file and on the server
};
