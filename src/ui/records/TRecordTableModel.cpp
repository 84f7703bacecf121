/*
 * Table model of the records window: pages of records read from a store under a filter, with
 * canFetchMore and fetchMore loading the next page as the view scrolls. SetFilter and SetStore
 * reset the rows, and each page follows the last loaded row's start time and id. The free
 * functions turn a verdict, a check, an id and a record's corrections into the text the table
 * shows.
 */
#include "TRecordTableModel.h"

#include "ERecordStoreError.h"
#include "LocalTime.h"
#include "RecordCheck.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

TRecordTableModel::TRecordTableModel(IRecordStore* store, QObject* parent) : QAbstractTableModel(parent), FStore(store)
{
}

void TRecordTableModel::SetStore(IRecordStore* store)
{
    // A new store shows nothing until a filter is set: FAtEnd keeps fetchMore from reading it
    // before then.
    beginResetModel();
    FStore = store;
    FRows.clear();
    FAtEnd = true;
    endResetModel();
}

void TRecordTableModel::SetFilter(const TRecordFilter& filter)
{
    // The first page is read inside the reset; if reading throws, the reset is still ended with no
    // rows and FAtEnd set, and the exception goes on to the caller.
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
    // No store reads as an empty list at its end.
    if (!FStore) {
        FAtEnd = true;
        return {};
    }
    TRecordPage page;
    page.Limit = PageSize;
    page.bWithJson = true;
    // After the last loaded row; the first page, read with no rows yet, starts at the filter's
    // beginning.
    if (!FRows.isEmpty())
        page.After = TRecordKey{FRows.last().Record.StartedMs, FRows.last().Record.Id};
    QList<TFoundRecord> rows = FStore->Find(FFilter, page);
    // Fewer rows than PageSize means the store has no more; a page of exactly PageSize leaves one
    // more fetch, which comes back empty.
    if (rows.size() < PageSize)
        FAtEnd = true;
    // Checked: the list keeps the verdict of the check, not the JSON, which
    // the detail reads again when a row is opened.
    for (TFoundRecord& row : rows)
        row.Record.CanonicalJson.clear();
    return rows;
}

int TRecordTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the root has children.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The stored words pass, fail and incomplete become translated text; any other word is shown as
// stored.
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

QString CheckText(const TRecordCheck& check)
{
    const QString mark = CheckMark(check);
    // Mark and word joined by a space, or the word alone when there is no mark.
    return mark.isEmpty() ? CheckWord(check) : mark + u' ' + CheckWord(check);
}

QString ShortRecordId(const QString& id)
{
    // The first eight characters; an id shorter than that is returned whole.
    return id.left(8);
}

QString CorrectionText(const TFoundRecord& found)
{
    QStringList parts;
    if (!found.Record.Supersedes.isEmpty())
        //: a correction, naming the record it corrects by its id's start
        parts << QCoreApplication::translate("Records", "更正 %1").arg(ShortRecordId(found.Record.Supersedes));
    if (!found.SupersededBy.isEmpty())
        //: a record a later one corrects, naming that one
        parts << QCoreApplication::translate("Records", "已更正（由 %1）").arg(ShortRecordId(found.SupersededBy));
    // Both parts, joined by a full-width semicolon, for a correction that has itself been
    // corrected; empty when neither applies.
    return parts.join(QStringLiteral("；"));
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const
{
    // An index beyond the loaded rows yields no data.
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const TFoundRecord& found = FRows.at(index.row());
    const TStoredRecord& r = found.Record;
    if (role == Qt::ToolTipRole) {
        // In the correction column the correcting record's full id comes first, then the corrected
        // one's; otherwise the check's problem, or nothing.
        if (index.column() == ColCorrection && !found.SupersededBy.isEmpty())
            return QCoreApplication::translate("Records", "由记录 %1 更正").arg(found.SupersededBy);
        if (index.column() == ColCorrection && !r.Supersedes.isEmpty())
            return QCoreApplication::translate("Records", "更正记录 %1").arg(r.Supersedes);
        return found.Check.Problem.isEmpty() ? QVariant() : QVariant(found.Check.Problem);
    }
    if (role == Qt::ForegroundRole) {
        // Red only on the check column of a record whose hash no longer matches; a superseded
        // record is otherwise grey in every column.
        if (index.column() == ColCheck && found.Integrity == TRecordIntegrity::Changed)
            return QBrush(QColor(0xb0, 0x00, 0x00));
        if (!found.SupersededBy.isEmpty())
            return QBrush(QColor(0x80, 0x80, 0x80));  // no longer the last word
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColTime:
        return LocalTimeText(r.StartedMs);
    case ColCheck:
        return CheckText(found.Check);
    case ColCorrection:
        return CorrectionText(found);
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
    // Vertical headers and other roles go to the base class, which numbers sections from 1.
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
    case ColCheck:
        return tr("校验");
    case ColCorrection:
        return tr("更正");
    default:
        return {};
    }
}

bool TRecordTableModel::canFetchMore(const QModelIndex& parent) const
{
    // More rows may exist until a short page or a store failure sets FAtEnd.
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
    // An empty page inserts nothing, since beginInsertRows needs first no greater than last.
    if (rows.isEmpty())
        return;
    // The new rows follow the present ones: with 200 loaded and 200 fetched, rows 200 to 399 are
    // inserted.
    beginInsertRows({}, int(FRows.size()), int(FRows.size() + rows.size() - 1));
    FRows += rows;
    endInsertRows();
}
