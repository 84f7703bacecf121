// The verification: one plan row after the other, the row's number in the
// title.
#pragma once

#include "WizardStepPage.h"

class TWizardVerificationPage : public TWizardStepPage {
    Q_OBJECT
public:
    explicit TWizardVerificationPage(QWidget* parent = nullptr);

protected:
    QString Title(const scales::TCalibrationProcedure& procedure) const override;
};
