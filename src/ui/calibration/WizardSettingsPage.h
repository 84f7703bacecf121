// The wizard's second page: the settings the run applies to the module (a
// preset or one division value and Max, filter, protocol), the test weight,
// how long a reading must stay stable, and the verification's plan.
#pragma once

#include "CalibrationProcedure.h"
#include "CalibrationProfile.h"

#include <QWizardPage>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TWizardPlanTable;

class TWizardSettingsPage : public QWizardPage {
    Q_OBJECT
public:
    explicit TWizardSettingsPage(QWidget* parent = nullptr);

    // The window's division value, capacity and test weight boxes' texts.
    void SetDefaults(const QString& division, const QString& capacity, const QString& testWeight);
    // A profile's settings and plan; the class is the module page's.
    void ApplyProfile(const scales::TCalibrationProfile& profile);
    // The plan the range in the boxes and c give; nothing changes while the
    // boxes hold no range.
    void FillDefaultPlan(scales::TAccuracyClass c);

    // The boxes and the plan read into a setup (class, kind and the run's
    // own switches left as they are); nothing, with the reason in problem,
    // when a box holds no usable value.
    std::optional<scales::TCalibrationSetup> Setup(QString& problem);

    void FocusStart();

signals:
    void BackRequested();
    // Start pressed, or Enter in a box.
    void StartRequested();
    void DefaultPlanRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<scales::TScaleRange> RangeFromBoxes() const;
    void FillPlan(const scales::TTestPlan& plan);
    void Retranslate();

    QLabel* lblPreset;
    QComboBox* cbbPreset;  // 0: single division value, 1 and 2: the presets
    QLabel* lblDivision;
    QLineEdit* edtDivision;
    QLabel* lblCapacity;
    QLineEdit* edtCapacity;
    QLabel* lblFilter;
    QLineEdit* edtFilter;
    QLabel* lblProtocol;
    QLineEdit* edtProtocol;
    QLabel* lblTestWeight;
    QLineEdit* edtTestWeight;
    QLabel* lblSettleMs;
    QSpinBox* spnSettleMs;
    TWizardPlanTable* tblLoads;
    QCheckBox* chkRepeatability;  // Max/2 three times
    QCheckBox* chkEccentricity;   // Max/3 at each corner
    QCheckBox* chkChangePoint;    // the error before rounding at zero and each row
    QPushButton* btnDefaultPlan;
    QPushButton* btnSettingsBack;
    QPushButton* btnStart;
};
