/*
 * Titles each verification row by its number counted from one over the plan's size, marked while
 * the row is retaken.
 */
#include "WizardVerificationPage.h"

TWizardVerificationPage::TWizardVerificationPage(QWidget* parent) : TWizardStepPage("pageVerification", parent) {}

QString TWizardVerificationPage::Title(const scales::TCalibrationProcedure& procedure) const
{
    const QString title = tr("检定 %1/%2").arg(procedure.RowIndex() + 1).arg(procedure.Setup().Plan.Size());
    return procedure.Retaking() ? tr("%1（重测）").arg(title) : title;
}
