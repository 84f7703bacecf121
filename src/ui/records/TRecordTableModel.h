// The records window's list: one row a record, newest first, read from the
// store a page at a time as the view scrolls, each page after the last key
// of the one before, so that a million records open as fast as a hundred.
#pragma once

#include "IRecordStore.h"

#include <QAbstractTableModel>
#include <QList>

class TRecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    enum TColumn { ColTime, ColSerial, ColOperator, ColStation, ColClass, ColVerdict, ColumnCount };

    explicit TRecordTableModel(IRecordStore* store, QObject* parent = nullptr);

    // Starts over with the first page of what the filter lets through.
    // Throws ERecordStoreError when the store cannot be read.
    void SetFilter(const TRecordFilter& filter);
    const TRecordFilter& Filter() const { return FFilter; }
    const TFoundRecord& Record(int row) const { return FRows.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<TFoundRecord> NextPage();

    IRecordStore* FStore;
    TRecordFilter FFilter;
    QList<TFoundRecord> FRows;
    bool FAtEnd = true;
};

// "合格", "不合格", "未完成" for the verdict column's value.
QString VerdictText(const QString& verdict);
