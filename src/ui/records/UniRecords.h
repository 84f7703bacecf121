// The records window "校准记录": the station's records ("本工位") or, with a
// shared database, the line's ("线体"), filtered by serial number prefix,
// dates, operator, station and verdict, each row's check in the list, one
// of them opened with its rows, settings, steps and check and its PDF
// report saved again, and the filtered records exported as CSV; the
// station's public key for the administrator to register. Non-modal; made
// by TRecordsHost at its first opening.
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

// What the window reads besides the station's own records.
struct TRecordSources {
    IRecordStore* Line = nullptr;  // the shared database; none: no "线体"
    QString PublicKey;             // the station's, 64 hex digits
    QString PublicKeyProblem;      // why there is none (translated)
};

class TfrmRecords : public QWidget {
    Q_OBJECT
public:
    TfrmRecords(IRecordStore* store, std::shared_ptr<IDialogs> dialogs, QWidget* parent = nullptr,
                TRecordSources sources = {});

    // 0: the station's records, 1: the line's (when there is a line).
    void SetSource(int source);
    IRecordStore* CurrentStore() const;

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
    QLineEdit* StationEdit() const { return FStationName; }
    QComboBox* VerdictBox() const { return FVerdict; }
    QCheckBox* DatesCheck() const { return FDates; }
    QDateEdit* FromEdit() const { return FFrom; }
    QDateEdit* ToEdit() const { return FTo; }
    QPushButton* SaveReportButton() const { return FSaveReport; }
    QComboBox* SourceBox() const { return FSource; }
    QLineEdit* KeyEdit() const { return FKey; }
    QString CountText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ExportClicked();
    void ShowCount();
    void ShowRecord(const std::optional<TFoundRecord>& found);

    void NameControls();

    IRecordStore* FStation;
    TRecordSources FSources;
    std::shared_ptr<IDialogs> FDialogs;
    std::optional<QString> FOpenedId;  // the record in the lower pane
    TRecordTableModel* FModel;
    QComboBox* FSource;
    QLineEdit* FSerial;
    QLineEdit* FOperator;
    QLineEdit* FStationName;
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
    QLabel* FSourceLabel;
    QLabel* FKeyLabel;
    QLineEdit* FKey;  // read only: selectable, and copied whole by FCopyKey
    QPushButton* FCopyKey;
};
