/*
 * Formats an epoch-millisecond instant as local date and time, then its signed UTC offset in hours
 * and minutes, with seconds only when the offset has them.
 */
#include "LocalTime.h"

#include <QDateTime>

QString LocalTimeText(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const int offset = local.offsetFromUtc();
    const int magnitude = qAbs(offset);
    // Offset −19800 s gives '-', 19800/3600 = 05 and 19800/60%60 = 30: "-05:30".
    QString zone = QStringLiteral("%1%2:%3")
                       .arg(QChar(offset < 0 ? u'-' : u'+'))
                       .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                       .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    if (magnitude % 60)  // a zone's local mean time before standard time
        zone += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + zone;
}
