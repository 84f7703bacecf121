// The wizard's profiles: the names offered on the module page, a profile
// loaded into the two pages, the pages' setup saved under the typed name;
// and what the last run remembered (TWizardMemory), put back as the wizard
// opens: the operator, the profile (loaded again) and the weight set.
#pragma once

#include "CalibrationProcedure.h"

#include <QString>

#include <filesystem>

class TWizardModulePage;
class TWizardSettingsPage;

class TWizardProfiles {
public:
    TWizardProfiles(std::filesystem::path folder, TWizardModulePage& module, TWizardSettingsPage& settings);

    // The remembered operator, profile and weight set in the pages.
    void Restore();
    // The folder's profiles listed again.
    void Refresh();
    // Each gives what the operator reads when it fails, else nothing.
    QString Load();
    QString Save(const scales::TCalibrationSetup& setup);

private:
    std::filesystem::path FFolder;
    TWizardModulePage& FModule;
    TWizardSettingsPage& FSettings;
};
