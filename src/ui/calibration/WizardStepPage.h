// What the zero, span and verification pages share: the step's title, the
// live weight (grey and marked while stale), what the operator does now, how
// long the reading has been stable, why the run stopped or waits, the last
// point taken, and capture, take anyway, retry and abort.
#pragma once

#include "CalibrationProcedure.h"

#include <QWizardPage>

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TWizardStepPage : public QWizardPage {
    Q_OBJECT
public:
    // How long a captured point stays confirmed on the page.
    static constexpr int ConfirmMs = 4000;

    // The procedure as it stands; line: what the line's state says while
    // the run is paused on it; bStale: the weight shown is no fresh reading.
    void Show(const scales::TCalibrationProcedure& procedure, const QString& line, bool bStale = false);
    // Why a capture was refused, until the step changes or the run stops.
    void ShowRefusal(const scales::TCalibrationMessage& why);
    // A point just taken: load, indication, error and pass or fail, for ConfirmMs.
    void ConfirmCapture(const scales::TVerificationRow& row);
    void ClearStatus();
    // The run has left the page for good: nothing of it stays behind.
    void Clear();

    bool AutoAdvance() const;
    // Set on every step page alike: it holds for the whole run.
    void SetAutoAdvance(bool bAuto);

signals:
    void AutoAdvanceToggled(bool bAuto);
    void CaptureRequested();
    void TakeAnywayRequested();
    void RetryRequested();
    void AbortRequested();

protected:
    TWizardStepPage(const char* name, QWidget* parent);
    void changeEvent(QEvent* event) override;
    // The step's title, in the language now installed.
    virtual QString Title(const scales::TCalibrationProcedure& procedure) const = 0;

private:
    void ShowStatus(const std::optional<scales::TCalibrationMessage>& message);
    void ShowWeight(const std::optional<scales::TReading>& latest, bool bStale);
    void Retranslate();

    QLabel* lblStepTitle;
    QLabel* lblWizardWeight;
    QLabel* lblWeightState;  // says why the weight is grey
    QLabel* lblInstruction;
    QProgressBar* barStability;
    QLabel* lblRunStatus;  // a stop's reason, a refused capture, the lost line, why it waits
    QLabel* lblCaptured;   // the point just taken
    QCheckBox* chkAutoAdvance;
    QPushButton* btnCapture;
    QPushButton* btnTakeAnyway;
    QPushButton* btnRetry;
    QPushButton* btnAbort;
    QTimer* FConfirmTimer;
    QPalette FWeightPalette;
    std::optional<scales::TCalibrationMessage> FStatus;   // the status shown, for a change of language
    std::optional<scales::TCalibrationMessage> FRefusal;  // a refused capture, kept while its step lasts
    std::optional<scales::TVerificationRow> FCaptured;
    int FRefusalStep = -1;
    std::size_t FRefusalRow = 0;
    bool bPaused = false;
    bool bStaleShown = false;
};
