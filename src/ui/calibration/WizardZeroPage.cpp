/*
 * Titles the wizard's first page by the procedure's step: the settings title before and during the
 * Settings step, the zero-calibration title after it.
 */
#include "WizardZeroPage.h"

using namespace scales;

TWizardZeroPage::TWizardZeroPage(QWidget* parent) : TWizardStepPage("pageZero", parent) {}

QString TWizardZeroPage::Title(const TCalibrationProcedure& procedure) const
{
    switch (procedure.Step()) {
    case TProcedureStep::NotStarted:
    case TProcedureStep::Settings:
        return tr("设置");
    default:
        return tr("零点校准");
    }
}
