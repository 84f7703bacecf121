#include "WizardProfiles.h"

#include "CalibrationProfile.h"
#include "CalibrationText.h"
#include "WizardModulePage.h"
#include "WizardSettingsPage.h"

using namespace scales;

TWizardProfiles::TWizardProfiles(std::filesystem::path folder, TWizardModulePage& module,
                                 TWizardSettingsPage& settings)
    : FFolder(std::move(folder)), FModule(module), FSettings(settings)
{
}

void TWizardProfiles::Refresh() { FModule.ListProfiles(TCalibrationProfile::List(FFolder)); }

QString TWizardProfiles::Load()
{
    try {
        const TCalibrationProfile p = TCalibrationProfile::Load(FFolder, FModule.ProfileName().toStdString());
        FModule.SetClass(p.Class);
        FSettings.ApplyProfile(p);
        return {};
    } catch (const ECalibrationError& e) {
        return CalibrationText(e.Message());
    }
}

QString TWizardProfiles::Save(const TCalibrationSetup& setup)
{
    TCalibrationProfile p;
    p.Name = FModule.ProfileName().toStdString();
    p.Range = setup.Range;
    p.Filter = setup.Filter;
    p.Protocol = setup.Protocol;
    p.Class = setup.Class;
    p.TestWeight = setup.TestWeight;
    p.Loads = setup.Plan.WeighingLoads();
    p.bRepeatability = setup.Plan.HasRepeatability();
    p.bEccentricity = setup.Plan.HasEccentricity();
    p.bChangePoint = setup.bChangePoint;
    try {
        if (auto fault = p.Check())
            return CalibrationText(*fault);
        p.Save(FFolder);
        Refresh();
        return {};
    } catch (const ECalibrationError& e) {
        return CalibrationText(e.Message());
    }
}
