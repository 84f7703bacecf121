/*
 * Builds the status bar's and the tooltip's text from one TUploadStatus: WholeText joins the local
 * file's problem with the waiting count, its set-aside part and the problem, and both public
 * functions cut that same whole to their own limit.
 */
#include "UploadStatus.h"

#include <QCoreApplication>

namespace {

QString WholeText(const TUploadStatus& status)
{
    QStringList parts;
    if (!status.LocalProblem.isEmpty())
        parts << status.LocalProblem;
    // The waiting count shows only with a shared database set; a local problem shows either way.
    if (status.bServer && status.Waiting > 0) {
        const int n = int(qMin<qint64>(status.Waiting, std::numeric_limits<int>::max()));
        QString waiting = QCoreApplication::translate("Records", "%n 条记录待上传", nullptr, n);
        if (status.SetAside > 0) {
            const int k = int(qMin<qint64>(status.SetAside, std::numeric_limits<int>::max()));
            //: of the waiting records, those the server did not take
            waiting += QCoreApplication::translate("Records", "，其中 %n 条被服务器拒绝", nullptr, k);
            if (!status.LastSetAside.isEmpty())
                //: the last refused record's reason
                waiting += QCoreApplication::translate("Records", "：%1").arg(status.LastSetAside);
        }
        if (!status.Problem.isEmpty())
            //: how many records wait, and why
            waiting = QCoreApplication::translate("Records", "%1（%2）").arg(waiting, status.Problem);
        parts << waiting;
    }
    return parts.join(QStringLiteral("；"));
}

}  // namespace

QString ShortText(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    // Counts UTF-16 units: with limit 80 a longer text keeps 79 units and the ellipsis, or 78 when
    // the 79th is a high surrogate.
    qsizetype cut = qMax(0, limit - 1);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString UploadStatusText(const TUploadStatus& status)
{
    return ShortText(WholeText(status), MaxStatusChars);
}

QString UploadStatusToolTip(const TUploadStatus& status)
{
    return ShortText(WholeText(status), MaxToolTipChars);
}
