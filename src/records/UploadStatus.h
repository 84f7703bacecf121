// What the status bar says about the shared database: how many records wait
// in the station's file, and why.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct TUploadStatus {
    bool bServer = false;  // a shared database is set in iap.ini
    qint64 Waiting = 0;    // records saved here and not yet on the server, set aside ones included
    // Why they wait: the last attempt's failure, shortened (the server's own
    // message where it gave one); empty while pushing goes through.
    QString Problem;
    qint64 SetAside = 0;   // of them, those the server refused or holds another record under their id
    QString LastSetAside;  // the reason of the last one set aside
    // Why the station's own file cannot be read ("记录文件无法读取：...", as
    // TSqliteRecordStore::Probe gives it); shown with or without a shared
    // database.
    QString LocalProblem;

    bool operator==(const TUploadStatus&) const = default;
};

Q_DECLARE_METATYPE(TUploadStatus)

// "3 条记录待上传", with the problem after it; empty while nothing waits and
// nothing is wrong. At most MaxStatusChars characters (an ellipsis ending a
// cut one): the status bar's; the whole is UploadStatusToolTip's.
QString UploadStatusText(const TUploadStatus& status);
QString UploadStatusToolTip(const TUploadStatus& status);
constexpr int MaxStatusChars = 80;
constexpr int MaxToolTipChars = 2000;

// `text` cut to `limit` characters, an ellipsis ending it when cut; a
// surrogate pair is never split.
QString ShortText(const QString& text, int limit);
