#include "TRecordTableModel.h"

#include "ERecordStoreError.h"

#include <QCoreApplication>
#include <QDateTime>

TRecordTableModel::TRecordTableModel(IRecordStore* store, QObject* parent) : QAbstractTableModel(parent), FStore(store)
{
}

void TRecordTableModel::SetFilter(const TRecordFilter& filter)
{
    beginResetModel();
    FFilter = filter;
    FRows.clear();
    FAtEnd = false;
    try {
        FRows = NextPage();
    } catch (...) {
        FAtEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

QList<TFoundRecord> TRecordTableModel::NextPage()
{
    if (!FStore) {
        FAtEnd = true;
        return {};
    }
    TRecordPage page;
    page.Limit = PageSize;
    if (!FRows.isEmpty())
        page.After = TRecordKey{FRows.last().Record.StartedMs, FRows.last().Record.Id};
    QList<TFoundRecord> rows = FStore->Find(FFilter, page);
    if (rows.size() < PageSize)
        FAtEnd = true;
    return rows;
}

int TRecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VerdictText(const QString& verdict)
{
    if (verdict == QLatin1String("pass"))
        return QCoreApplication::translate("Records", "合格");
    if (verdict == QLatin1String("fail"))
        return QCoreApplication::translate("Records", "不合格");
    if (verdict == QLatin1String("incomplete"))
        return QCoreApplication::translate("Records", "未完成");
    return verdict;
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const TStoredRecord& r = FRows.at(index.row()).Record;
    if (role == Qt::ToolTipRole && FRows.at(index.row()).Integrity == TRecordIntegrity::Changed)
        return QCoreApplication::translate("Records", "记录已被改动");
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColTime:
        return QDateTime::fromMSecsSinceEpoch(r.StartedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColSerial:
        return r.SerialNumber;
    case ColOperator:
        return r.Operator;
    case ColStation:
        return r.Station;
    case ColClass:
        return r.AccuracyClass;
    case ColVerdict:
        return VerdictText(r.Verdict);
    default:
        return {};
    }
}

QVariant TRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColTime:
        return tr("时间");
    case ColSerial:
        return tr("序列号");
    case ColOperator:
        return tr("操作员");
    case ColStation:
        return tr("工位");
    case ColClass:
        return tr("准确度等级");
    case ColVerdict:
        return tr("结论");
    default:
        return {};
    }
}

bool TRecordTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !FAtEnd;
}

void TRecordTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || FAtEnd)
        return;
    QList<TFoundRecord> rows;
    try {
        rows = NextPage();
    } catch (const ERecordStoreError&) {
        // A store that went away mid-scroll: what is shown stays, the next
        // filter tries again.
        FAtEnd = true;
        return;
    }
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(FRows.size()), int(FRows.size() + rows.size() - 1));
    FRows += rows;
    endInsertRows();
}
