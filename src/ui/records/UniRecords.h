// The records window "校准记录": the station's records, filtered by serial
// number prefix, dates, operator, station and verdict, one of them opened
// with its rows, settings, steps and hash check, and the filtered records
// exported as CSV. Non-modal; made by TRecordsHost at its first opening.
#pragma once

#include "IRecordStore.h"
#include "TRecordTableModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmRecords : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRecords(IRecordStore* store, QWidget* parent = nullptr);

    // The filter the controls make, and the list read again with it.
    TRecordFilter FilterFromControls() const;
    void ApplyFilter();
    // Opens the record of a list row in the lower pane.
    void OpenRow(int row);
    // Writes the filtered records; empty on success, else the reason.
    QString ExportCsv(const QString& path);

    TRecordTableModel& Model() const { return *FModel; }
    QString IntegrityText() const;
    QString RecordText() const;
    QString MessageText() const;
    void Retranslate();

    // Controls, for the filter by hand (and its tests).
    QLineEdit* SerialEdit() const { return FSerial; }
    QLineEdit* OperatorEdit() const { return FOperator; }
    QLineEdit* StationEdit() const { return FStation; }
    QComboBox* VerdictBox() const { return FVerdict; }
    QCheckBox* DatesCheck() const { return FDates; }
    QDateEdit* FromEdit() const { return FFrom; }
    QDateEdit* ToEdit() const { return FTo; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ExportClicked();
    void ShowCount();

    IRecordStore* FStore;
    TRecordTableModel* FModel;
    QLineEdit* FSerial;
    QLineEdit* FOperator;
    QLineEdit* FStation;
    QComboBox* FVerdict;
    QCheckBox* FDates;
    QDateEdit* FFrom;
    QDateEdit* FTo;
    QPushButton* FApply;
    QPushButton* FExport;
    QTableView* FTable;
    QLabel* FCount;
    QLabel* FIntegrity;
    QPlainTextEdit* FRecord;
    QLabel* FMessage;
    QLabel* FSerialLabel;
    QLabel* FOperatorLabel;
    QLabel* FStationLabel;
    QLabel* FVerdictLabel;
};
