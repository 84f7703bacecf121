// The records window's list: one row a record, newest first, read from the
// store a page at a time as the view scrolls, each page after the last key
// of the one before, so that a million records open as fast as a hundred.
// Every row is read with its JSON and checked whole (digest, signature,
// columns against the JSON), the check a mark and a word of its own column;
// a corrected record says so, and its correction names it.
#pragma once

#include "IRecordStore.h"

#include <QAbstractTableModel>
#include <QList>

class TRecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    enum TColumn { ColTime, ColSerial, ColOperator, ColStation, ColClass, ColVerdict, ColCheck, ColCorrection, ColumnCount };

    explicit TRecordTableModel(IRecordStore* store, QObject* parent = nullptr);

    // Another store (the station's or the line's); the list is empty until
    // the next SetFilter.
    void SetStore(IRecordStore* store);
    IRecordStore* Store() const { return FStore; }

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
// The check column's text: "✓ 已校验", "? 未签名", "✗ 已被改动".
QString CheckText(const TRecordCheck& check);
// The correction column's: "已更正（由 1a2b3c4d）" for a record a later one
// corrects, "更正 5e6f7a8b" for a correction; empty for neither.
QString CorrectionText(const TFoundRecord& found);
// The first characters of a record id, enough to tell records apart.
QString ShortRecordId(const QString& id);
