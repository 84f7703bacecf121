/*
 * Titles the span page from the procedure's step; the empty check after the span gets its own
 * title.
 */
#include "WizardSpanPage.h"

TWizardSpanPage::TWizardSpanPage(QWidget* parent) : TWizardStepPage("pageSpan", parent) {}

QString TWizardSpanPage::Title(const scales::TCalibrationProcedure& procedure) const
{
    return procedure.Step() == scales::TProcedureStep::EmptyCheck ? tr("满重校准：空秤检查") : tr("满重校准");
}
