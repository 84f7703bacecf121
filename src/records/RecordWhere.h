// The WHERE clause the records' queries build from a filter, the same text
// for SQLite and PostgreSQL, its values bound in order.
#pragma once

#include "RecordQuery.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

// The WHERE clause of a filter and its values, in order.
struct TWhere {
    QStringList Conditions;
    QVariantList Values;

    void Add(const QString& condition, const QVariant& value)
    {
        Conditions << condition;
        Values << value;
    }
    QString Text() const
    {
        return Conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
    }
};

TWhere WhereOf(const TRecordFilter& filter);
void BindAll(QSqlQuery& query, const QVariantList& values);
