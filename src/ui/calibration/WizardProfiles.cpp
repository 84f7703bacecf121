/*
 * Ties the wizard's saved profiles to its module and settings pages. Construction immediately
 * restores what the last run remembered, so both pages must already be built, and they must
 * outlive this object, which holds references to them. Load and Save catch the profile code's
 * calibration errors and return the translated message, or an empty string on success.
 */
#include "WizardProfiles.h"

#include "CalibrationProfile.h"
#include "CalibrationText.h"
#include "WizardMemory.h"
#include "WizardModulePage.h"
#include "WizardSettingsPage.h"

#include <QCoreApplication>

using namespace scales;

TWizardProfiles::TWizardProfiles(std::filesystem::path folder, TWizardModulePage& module,
                                 TWizardSettingsPage& settings)
    : FFolder(std::move(folder)), FModule(module), FSettings(settings)
{
    Restore();
}

void TWizardProfiles::Restore()
{
    // Operator and weight set are restored even when no profile was remembered.
    const TWizardMemory memory = TWizardMemory::Read();
    FModule.SetOperator(memory.Operator);
    FSettings.SelectWeightSet(memory.WeightSet);
    // With no remembered profile the pages keep their defaults.
    if (memory.Profile.isEmpty())
        return;
    FModule.SetProfileName(memory.Profile);
    try {
        const TCalibrationProfile p = TCalibrationProfile::Load(FFolder, memory.Profile.toStdString());
        FModule.SetClass(p.Class);
        FModule.SetInstrument(QString::fromStdString(p.Maker), QString::fromStdString(p.Model));
        FSettings.ApplyProfile(p, true);
    } catch (const ECalibrationError& e) {
        // Gone or broken since: the page says so, the defaults stay.
        FModule.ShowProfileStatus(CalibrationText(e.Message()));
    }
}

void TWizardProfiles::Refresh() { FModule.ListProfiles(TCalibrationProfile::List(FFolder)); }

QString TWizardProfiles::Load()
{
    try {
        const TCalibrationProfile p = TCalibrationProfile::Load(FFolder, FModule.ProfileName().toStdString());
        FModule.SetClass(p.Class);
        FModule.SetInstrument(QString::fromStdString(p.Maker), QString::fromStdString(p.Model));
        FSettings.ApplyProfile(p);
        // A successful load clears any earlier profile status text.
        FModule.ShowProfileStatus({});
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
    // Only the weighing loads are stored; the optional parts are kept as the two flags below.
    p.Loads = setup.Plan.WeighingLoads();
    p.bRepeatability = setup.Plan.HasRepeatability();
    p.bEccentricity = setup.Plan.HasEccentricity();
    p.bChangePoint = setup.bChangePoint;
    p.SpanBandPercent = setup.SpanBandPercent;
    p.Maker = FModule.Maker().toStdString();
    p.Model = FModule.Model().toStdString();
    try {
        // Check runs before anything is written; a fault comes back as text and Save is never
        // called.
        if (auto fault = p.Check())
            return CalibrationText(*fault);
        p.Save(FFolder);
        // Listing again makes a newly saved name appear among the offered profiles.
        Refresh();
        FModule.ShowProfileStatus(QCoreApplication::translate("TWizardProfiles", "配置已保存到 %1")
                                      .arg(QString::fromStdString(TCalibrationProfile::FileFor(FFolder, p.Name).string())));
        return {};
    } catch (const ECalibrationError& e) {
        return CalibrationText(e.Message());
    }
}
