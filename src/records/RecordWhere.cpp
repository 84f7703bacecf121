/*
 * Builds a parameterised WHERE clause from a record filter: each condition's placeholders are
 * added with its values in the same order, and BindAll binds those values to a query in that
 * order. The text columns are matched against their escaped form, the same form the store writes.
 */
#include "RecordWhere.h"

#include "RecordColumns.h"

#include <QSqlQuery>

TWhere WhereOf(const TRecordFilter& filter)
{
    TWhere where;
    // The serial prefix becomes a range: from the escaped prefix up to the bound that
    // PrefixUpperBound gives. When there is no bound, only the lower end is kept.
    if (!filter.SerialPrefix.isEmpty()) {
        const QString prefix = EscapeColumnText(filter.SerialPrefix);
        where.Add(QStringLiteral("serial_number >= ?"), prefix);
        if (const std::optional<QString> above = PrefixUpperBound(prefix))
            where.Add(QStringLiteral("serial_number < ?"), *above);
    }
    if (filter.StartedFromMs)
        where.Add(QStringLiteral("started_ms >= ?"), *filter.StartedFromMs);
    if (filter.StartedBeforeMs)
        where.Add(QStringLiteral("started_ms < ?"), *filter.StartedBeforeMs);
    if (filter.Operator)
        where.Add(QStringLiteral("operator = ?"), EscapeColumnText(*filter.Operator));
    if (filter.Station)
        where.Add(QStringLiteral("station = ?"), EscapeColumnText(*filter.Station));
    if (filter.Verdict)
        where.Add(QStringLiteral("verdict = ?"), *filter.Verdict);
    // The IS NOT NULL is needed because NOT IN against a list holding a NULL never yields true, so
    // every record would be dropped.
    if (filter.bWithoutSuperseded) {
        // Not correlated: the databases read the subquery once.
        where.Conditions << QStringLiteral(
            "id NOT IN (SELECT supersedes FROM calibration_records WHERE supersedes IS NOT NULL)");
    }
    return where;
}

void BindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& v : values)
        query.addBindValue(v);
}
