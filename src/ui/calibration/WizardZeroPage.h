// The run's first page: the settings applied, then the zero calibration on
// the empty platform.
#pragma once

#include "WizardStepPage.h"

class TWizardZeroPage : public TWizardStepPage {
    Q_OBJECT
public:
    explicit TWizardZeroPage(QWidget* parent = nullptr);

protected:
    QString Title(const scales::TCalibrationProcedure& procedure) const override;
};
