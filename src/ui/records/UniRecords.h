// The records window "校准记录": the station's records, filtered by serial
// number prefix, dates, operator, station and verdict, one of them opened
// with its rows, settings, steps and hash check and its PDF report saved
// again, and the filtered records exported as CSV. Non-modal; made by
// TRecordsHost at its first opening.
#pragma once

#include "Dialogs.h"
#include "IRecordStore.h"
#include "TRecordTableModel.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QPushButton;
class QTableView;

class TfrmRecords : public QWidget {
    Q_OBJECT
public:
    TfrmRecords(IRecordStore* store, std::shared_ptr<IDialogs> dialogs, QWidget* parent = nullptr);

    // The filter the controls make, and the list read again with it.
    TRecordFilter FilterFromControls() const;
    void ApplyFilter();
    // Opens the record of a list row in the lower pane.
    void OpenRow(int row);
    // Writes the filtered records; empty on success, else the reason.
    QString ExportCsv(const QString& path);
    // Asks where, then writes the opened record's PDF report; a failure goes
    // to an error box. Does nothing while no record is open.
    void SaveReport();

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
    QPushButton* SaveReportButton() const { return FSaveReport; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ExportClicked();
    void ShowCount();
    void ShowRecord(const std::optional<TFoundRecord>& found);

    IRecordStore* FStore;
    std::shared_ptr<IDialogs> FDialogs;
    std::optional<QString> FOpenedId;  // the record in the lower pane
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
    QTextBrowser* FRecord;  // the report's page
    QPushButton* FSaveReport;
    QLabel* FMessage;
    QLabel* FSerialLabel;
    QLabel* FOperatorLabel;
    QLabel* FStationLabel;
    QLabel* FVerdictLabel;
};
