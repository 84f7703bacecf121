// What the zero, span and verification pages share: the step's title, the
// live weight, what the operator does now, how long the reading has been
// stable, why the run stopped or waits, and capture, retry and abort.
#pragma once

#include "CalibrationProcedure.h"

#include <QWizardPage>

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TWizardStepPage : public QWizardPage {
    Q_OBJECT
public:
    // The procedure as it stands; line: what the line's state says while
    // the run is paused on it.
    void Show(const scales::TCalibrationProcedure& procedure, const QString& line);
    // Why a capture was refused, until the next stop or pause.
    void ShowRefusal(const scales::TCalibrationMessage& why);
    void ClearStatus();
    // The run has left the page for good: nothing of it stays behind.
    void Clear();

    bool AutoAdvance() const;
    // Set on every step page alike: it holds for the whole run.
    void SetAutoAdvance(bool bAuto);

signals:
    void AutoAdvanceToggled(bool bAuto);
    void CaptureRequested();
    void RetryRequested();
    void AbortRequested();

protected:
    TWizardStepPage(const char* name, QWidget* parent);
    void changeEvent(QEvent* event) override;
    // The step's title, in the language now installed.
    virtual QString Title(const scales::TCalibrationProcedure& procedure) const = 0;

private:
    void ShowStatus(const std::optional<scales::TCalibrationMessage>& message);
    void Retranslate();

    QLabel* lblStepTitle;
    QLabel* lblWizardWeight;
    QLabel* lblInstruction;
    QProgressBar* barStability;
    QLabel* lblRunStatus;  // a stop's reason, a refused capture, the lost line
    QCheckBox* chkAutoAdvance;
    QPushButton* btnCapture;
    QPushButton* btnRetry;
    QPushButton* btnAbort;
    std::optional<scales::TCalibrationMessage> FStatus;  // the status shown, for a change of language
    bool bPaused = false;
};
