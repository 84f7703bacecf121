#include "UploadStatus.h"

#include <QCoreApplication>

QString UploadStatusText(const TUploadStatus& status)
{
    if (!status.bServer || status.Waiting <= 0)
        return {};
    const int n = int(qMin<qint64>(status.Waiting, std::numeric_limits<int>::max()));
    if (status.Problem.isEmpty())
        return QCoreApplication::translate("Records", "%n 条记录待上传", nullptr, n);
    return QCoreApplication::translate("Records", "%n 条记录待上传（%1）", nullptr, n).arg(status.Problem);
}
