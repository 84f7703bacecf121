// What the status bar says about the shared database: how many records wait
// in the station's file, and why.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct TUploadStatus {
    bool bServer = false;  // a shared database is set in iap.ini
    qint64 Waiting = 0;    // records saved here and not yet on the server
    // Why they wait: the last attempt's failure, shortened (the server's own
    // message where it gave one); empty while pushing goes through.
    QString Problem;

    bool operator==(const TUploadStatus&) const = default;
};

Q_DECLARE_METATYPE(TUploadStatus)

// "3 条记录待上传", with the problem after it; empty while nothing waits.
QString UploadStatusText(const TUploadStatus& status);
