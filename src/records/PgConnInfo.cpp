#include "PgConnInfo.h"

#include <QCoreApplication>

namespace {

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

}  // namespace

TPgConnInfo ParseConnInfo(const QString& s)
{
    TPgConnInfo info;
    const qsizetype n = s.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && IsSpace(s[i]))
            ++i;
    };
    if (s.trimmed().startsWith(QLatin1String("postgresql://")) || s.trimmed().startsWith(QLatin1String("postgres://"))) {
        info.Problem = QCoreApplication::translate("Records", "数据库连接字符串请写成“关键字=值”的形式，不支持 URI");
        return info;
    }
    for (;;) {
        skipSpace();
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && !IsSpace(s[i]) && s[i] != QLatin1Char('='))
            ++i;
        const QString key = s.mid(keyStart, i - keyStart);
        if (key.isEmpty()) {
            info.Problem = QCoreApplication::translate("Records", "数据库连接字符串中“=”前缺少关键字");
            return info;
        }
        skipSpace();
        if (i >= n || s[i] != QLatin1Char('=')) {
            info.Problem = QCoreApplication::translate("Records", "数据库连接字符串中“%1”后缺少“=”").arg(key);
            return info;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += s[i + 1];
                    i += 2;
                } else if (s[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += s[i++];
                }
            }
            if (!closed) {
                info.Problem = QCoreApplication::translate("Records", "数据库连接字符串中“%1”的值缺少结尾的单引号").arg(key);
                return info;
            }
        } else {
            while (i < n && !IsSpace(s[i])) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s[i++];
            }
        }
        info.Options.append({key, value});
    }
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
    // libpq takes the last of a repeated keyword; so do we, and each keyword
    // goes once.
    QList<TPgOption> options;
    for (const TPgOption& o : info.Options) {
        options.removeIf([&](const TPgOption& held) { return held.Key == o.Key; });
        options.append(o);
    }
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
