#include "UploadStatus.h"

#include <QCoreApplication>

QString UploadStatusText(const TUploadStatus& status)
{
    if (!status.bServer || status.Waiting <= 0)
        return {};
    const int n = int(qMin<qint64>(status.Waiting, std::numeric_limits<int>::max()));
    const QString waiting = QCoreApplication::translate("Records", "%n 条记录待上传", nullptr, n);
    if (status.Problem.isEmpty())
        return waiting;
    //: how many records wait, and why
    return QCoreApplication::translate("Records", "%1（%2）").arg(waiting, status.Problem);
}
