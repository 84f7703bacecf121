// The span calibration with the test weight on the platform, then the
// platform emptied again: the reading must come back to 0.
#pragma once

#include "WizardStepPage.h"

class TWizardSpanPage : public TWizardStepPage {
    Q_OBJECT
public:
    explicit TWizardSpanPage(QWidget* parent = nullptr);

protected:
    QString Title(const scales::TCalibrationProcedure& procedure) const override;
};
