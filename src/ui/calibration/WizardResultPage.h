// The wizard's last page: every row of the verification, the verdict and
// what failed, the note after the verdict, why the record is not in the
// records yet, and the saves.
#pragma once

#include "CalibrationRecord.h"

#include <QWizardPage>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TWizardResultPage : public QWizardPage {
    Q_OBJECT
public:
    explicit TWizardResultPage(QWidget* parent = nullptr);

    // The run's record as it ended.
    void Show(const scales::TCalibrationRecord& record);
    void FocusSaveReport();
    QString Note() const;
    // Why the record is not in the records, with a control to try again;
    // empty: it is (or none are kept).
    void ShowStoreFailure(const QString& failure);
    // The next module: nothing of this one left.
    void Clear();

signals:
    void StoreRequested();
    void SaveReportRequested();
    void SaveRecordRequested();
    void NewRunRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowRecord();
    void Retranslate();

    QLabel* lblVerdict;
    QTableWidget* tblRows;
    QLabel* lblFailures;
    QLineEdit* edtNote;
    QLabel* lblStoreStatus;       // why the record is not in the records yet
    QPushButton* btnStoreRecord;  // tries again; shown while it is not
    QPushButton* btnSaveReport;
    QPushButton* btnSaveRecord;
    QPushButton* btnNewRun;
    std::optional<scales::TCalibrationRecord> FRecord;  // shown, for a change of language
};
