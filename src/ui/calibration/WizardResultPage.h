// The wizard's last page: every row of the verification, the verdict and
// what failed, the note after the verdict, why the record is not in the
// records yet, and the saves. Before the verdict (review) it lists every
// capture so far, a row to take again and the verdict to confirm.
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
    // Every row taken, the verdict not yet reached: the operator may take
    // a row again or confirm; instruction says so.
    void ShowReview(const scales::TCalibrationRecord& record, const scales::TCalibrationMessage& instruction);
    bool Reviewing() const { return bReview; }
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
    // The plan's row planRow taken again.
    void RetakeRequested(int planRow);
    void ConcludeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowRecord();
    void SetReview(bool bOn);
    void Retake();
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
    QPushButton* btnRetake;    // review: the chosen row again
    QPushButton* btnConclude;  // review: the verdict on the rows as they stand
    std::optional<scales::TCalibrationRecord> FRecord;  // shown, for a change of language
    std::optional<scales::TCalibrationMessage> FInstruction;
    bool bReview = false;
};
