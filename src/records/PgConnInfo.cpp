#include "PgConnInfo.h"

#include <QCoreApplication>

#include <libpq-fe.h>

TPgConnInfo ParseConnInfo(const QString& s)
{
    TPgConnInfo info;
    const QString trimmed = s.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql://")) || trimmed.startsWith(QLatin1String("postgres://"))) {
        info.Problem = QCoreApplication::translate("Records", "数据库连接字符串请写成“关键字=值”的形式，不支持 URI");
        return info;
    }
    // libpq's own reading, so that what is checked is what libpq connects
    // with: its quoting, its escapes, its keywords (an unknown one is an
    // error), the last of a repeated keyword.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(s.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed()
                                  : QCoreApplication::translate("Records", "内存不足");
        PQfreemem(error);
        info.Problem = QCoreApplication::translate("Records", "数据库连接字符串无法解析：%1").arg(why);
        return info;
    }
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            info.Options.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    PQconninfoFree(options);
    return info;
}

QString QuotedConnValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TQpsqlConnection QpsqlConnection(const QString& connInfo)
{
    TQpsqlConnection out;
    const TPgConnInfo info = ParseConnInfo(connInfo);
    if (!info.Problem.isEmpty()) {
        out.Problem = info.Problem;
        return out;
    }
    // Each keyword once, as libpq read it.
    const QList<TPgOption>& options = info.Options;
    QStringList parts;
    bool timeout = false;
    for (const TPgOption& o : options) {
        if (o.Key == QLatin1String("password")) {
            out.Problem = QCoreApplication::translate("Records", "iap.ini 中不能写数据库密码：请写在 ~/.pgpass 或 PGPASSFILE 指定的文件中");
            return out;
        }
        timeout = timeout || o.Key == QLatin1String("connect_timeout");
        if (o.Value.contains(QLatin1Char(';'))) {
            if (o.Key == QLatin1String("host"))
                out.Host = o.Value;
            else if (o.Key == QLatin1String("dbname"))
                out.DatabaseName = o.Value;
            else if (o.Key == QLatin1String("user"))
                out.User = o.Value;
            else {
                out.Problem = QCoreApplication::translate("Records", "数据库连接字符串中“%1”的值不能含有分号").arg(o.Key);
                return out;
            }
            continue;
        }
        parts << o.Key + QLatin1Char('=') + QuotedConnValue(o.Value);
    }
    // A server that takes the connection and then says nothing would keep
    // the push waiting for ever.
    if (!timeout)
        parts << QStringLiteral("connect_timeout=%1").arg(DefaultConnectTimeoutSeconds);
    out.ConnectOptions = parts.join(QLatin1Char(' '));
    return out;
}
