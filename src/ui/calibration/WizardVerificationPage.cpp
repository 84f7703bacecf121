#include "WizardVerificationPage.h"

TWizardVerificationPage::TWizardVerificationPage(QWidget* parent) : TWizardStepPage("pageVerification", parent) {}

QString TWizardVerificationPage::Title(const scales::TCalibrationProcedure& procedure) const
{
    return tr("检定 %1/%2").arg(procedure.RowIndex() + 1).arg(procedure.Setup().Plan.Size());
}
