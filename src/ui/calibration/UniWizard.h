// The calibration wizard "校准向导": module and profile, settings, then zero,
// span and verification driven by TCalibrationProcedure, and the result with
// its PDF report and JSON record. Non-modal; fed the link's readings and the
// line's state by its host.
#pragma once

#include "CalibrationProcedure.h"
#include "CalibrationRecord.h"
#include "Dialogs.h"
#include "uCommThread.h"
#include "WizardPages.h"
#include "WizardPort.h"

#include <QStackedWidget>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

class TfrmWizard : public QWidget {
    Q_OBJECT
public:
    enum TPage { PageModule, PageSettings, PageRun, PageResult };

    // dialogs: the main window's boxes; profiles: the profiles' folder.
    TfrmWizard(TWizardPort port, std::shared_ptr<IDialogs> dialogs, std::filesystem::path profiles,
               QWidget* parent = nullptr);
    ~TfrmWizard() override;

    void Reading(const scales::TReading& reading, scales::TCalTime received);
    // The line's state as the window shows it.
    void LineChanged(TLineState state);

    // The settings shown on the settings page, from the window's boxes.
    void SetDefaults(const QString& division, const QString& capacity, const QString& testWeight);

    int CurrentPage() const { return FStack->currentIndex(); }
    const scales::TCalibrationProcedure* Procedure() const { return FProc.get(); }

signals:
    // The one place a finished record (complete or not) is handed over.
    void RecordFinished(const scales::TCalibrationRecord& record);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ModuleNext();
    void StartRun();
    std::optional<scales::TCalibrationSetup> ReadSetup();
    void FillDefaultPlan();
    void LoadProfile();
    void SaveProfile();
    void RefreshProfiles();
    void Pump();
    void Refresh();
    void ShowResult();
    void SaveReport();
    void SaveRecord();
    bool ApplyNote();
    void NewRun();
    void Retranslate();
    void ShowMessage(const QString& text);

    TWizardPort FPort;
    std::shared_ptr<IDialogs> FDialogs;
    std::filesystem::path FProfiles;
    QStackedWidget* FStack;
    TModulePage FModule;
    TSettingsPage FSettings;
    TRunPage FRun;
    TResultPage FResult;
    std::unique_ptr<scales::TCalibrationProcedure> FProc;
    std::optional<scales::TCommandRequest> FPending;  // taken, not yet sent: another command waits
    bool bPumping = false;
    bool bHandedOver = false;
    bool bLineLost = false;
    TLineState FLineState = TLineState::Closed;
};
