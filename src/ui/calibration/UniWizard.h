// The calibration wizard "校准向导": module and profile, settings, then zero,
// span and verification driven by TCalibrationProcedure, and the result with
// its PDF report and JSON record. Non-modal; its pages follow the run, and
// it reaches the window only through the station it is given.
#pragma once

#include "CalibrationProcedure.h"
#include "CalibrationRecord.h"
#include "CalibrationStation.h"
#include "Dialogs.h"
#include "RecordKeeper.h"
#include "WizardProfiles.h"

#include <QWizard>

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

class TChangePointDialog;
class QTimer;
class TWizardCommandPump;
class TWizardModulePage;
class TWizardResultPage;
class TWizardSettingsPage;
class TWizardSpanPage;
class TWizardStepPage;
class TWizardVerificationPage;
class TWizardZeroPage;

class TfrmWizard : public QWizard {
    Q_OBJECT
public:
    // The pages' ids, in the order a run goes through them.
    enum TPage { PageModule, PageSettings, PageZero, PageSpan, PageVerification, PageResult };

    // station outlives the wizard; dialogs: the main window's boxes;
    // profiles: the profiles' folder.
    TfrmWizard(ICalibrationStation& station, std::shared_ptr<IDialogs> dialogs, std::filesystem::path profiles,
               QWidget* parent = nullptr);
    ~TfrmWizard() override;

    void Reading(const scales::TReading& reading, scales::TCalTime received);
    void LineChanged(TLineState state);

    // The settings shown on the settings page, from the window's boxes.
    void SetDefaults(const QString& division, const QString& capacity, const QString& testWeight);

    int CurrentPage() const { return currentId(); }
    const scales::TCalibrationProcedure* Procedure() const { return FProc.get(); }

    // The page the run is on: its steps decide, not a button.
    int nextId() const override;

signals:
    // The one place a finished record (complete or not) is handed over.
    void RecordFinished(const scales::TCalibrationRecord& record);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape leaves the wizard as it is; closing it only hides it.
    void reject() override {}

private:
    void ModuleNext();
    void StartRun();
    std::optional<scales::TCalibrationSetup> ReadSetup();
    void LoadProfile();
    void SaveProfile();
    void Refresh();
    static int PageFor(const scales::TCalibrationProcedure& proc);  // the page of the run's step
    void Follow();
    TWizardStepPage* StepPage() const;  // the current page, if it is one of the run's
    std::array<TWizardStepPage*, 3> StepPages() const;
    bool Stale() const;
    void Capture();
    void TakeAnyway();
    void AskZeroFar();
    bool NoteCaptures();
    void Retake(int planRow);
    void Conclude();
    void Retry();
    void Abort();
    void SetAutoAdvance(bool bAuto);
    void SaveReport();
    void SaveRecord();
    bool ApplyNote();
    QString Keep();
    bool KeepAndTell();
    const scales::TCalibrationRecord& Shown() const;
    void NewRun();
    void Retranslate();
    void ShowMessage(const QString& text);

    ICalibrationStation& FStation;
    std::shared_ptr<IDialogs> FDialogs;
    TWizardModulePage* FModule;
    TWizardSettingsPage* FSettings;
    TWizardZeroPage* FZero;
    TWizardSpanPage* FSpan;
    TWizardVerificationPage* FVerification;
    TWizardResultPage* FResult;
    TWizardProfiles FProfiles;
    std::unique_ptr<scales::TCalibrationProcedure> FProc;
    TWizardCommandPump* FPump;
    TChangePointDialog* FChangePoint;  // the error before rounding, when the setup asks for it
    QTimer* FStaleTimer;  // the weight turns grey once no reading came for a while
    std::chrono::steady_clock::time_point FLastReading;
    std::size_t FRowsSeen = 0;  // captures of the run already confirmed on the page
    std::optional<scales::TGuardFinding> FAsked;  // the zero guard's question, asked once
    bool bAsking = false;
    scales::TRecordKeeper FKeeper;  // the run's record in the station's records
    bool bHandedOver = false;
    bool bLineLost = false;
    TLineState FLineState = TLineState::Closed;
};
