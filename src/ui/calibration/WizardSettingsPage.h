// The wizard's second page: the settings the run applies to the module (a
// preset or one division value and Max, filter, protocol), the test weight,
// how long a reading must stay stable, the verification's plan, the weight
// set that makes its loads and the temperature at the start.
#pragma once

#include "CalibrationProcedure.h"
#include "CalibrationProfile.h"

#include <QWizardPage>

#include <optional>
#include <string>
#include <vector>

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
    // A profile loaded as the wizard opens wins over them, its plan too:
    // the default plan the opening asks for (after the profile, and after
    // these) keeps the profile's.
    void SetDefaults(const QString& division, const QString& capacity, const QString& testWeight);
    // A profile's settings and plan; the class is the module page's.
    // bAtOpening: the remembered profile, loaded as the wizard opens.
    void ApplyProfile(const scales::TCalibrationProfile& profile, bool bAtOpening = false);
    // The plan the range in the boxes and c give; nothing changes while the
    // boxes hold no range.
    void FillDefaultPlan(scales::TAccuracyClass c);

    // The boxes and the plan read into a setup (class, kind and the run's
    // own switches left as they are); nothing, with the reason in problem,
    // when a box holds no usable value.
    std::optional<scales::TCalibrationSetup> Setup(QString& problem);

    void FocusStart();

    // The temperature typed at the start, in tenths of a degree; none when
    // the box is empty. False, with the reason, for a text that is none.
    bool StartTemperature(std::optional<std::int32_t>& deciCelsius, QString& problem) const;

    // The weight sets' files listed again; the one chosen stays chosen.
    void ListWeightSets();
    // The id of the set chosen, empty for none.
    QString WeightSetId() const;
    void SelectWeightSet(const QString& id);
    // The chosen set read from its file; none when none is chosen. False,
    // with the reason, for a set that cannot be read.
    bool ChosenWeightSet(std::optional<scales::TWeightSet>& set, QString& problem) const;
    // What a run adds to the setup read from the pages: the chosen weight
    // set into setup, the start temperature into header; then every reason
    // the run may not start (R 76-1 Table 3, a plan short of Max, the
    // set's refusals), one a line. False, with the reasons, when it may not.
    bool ReadRun(scales::TCalibrationSetup& setup, scales::TRecordHeader& header, QString& problem) const;
    // The day a set's due date is held against: the station's local date.
    static std::chrono::year_month_day Today();

signals:
    void BackRequested();
    // Start pressed, or Enter in a box.
    void StartRequested();
    void DefaultPlanRequested();

protected:
    void changeEvent(QEvent* event) override;
    // Each time the page is reached: the weight sets' folder read again.
    void initializePage() override;

private:
    std::optional<scales::TScaleRange> RangeFromBoxes() const;
    void ShowPreset(int index);
    void EditWeightSet();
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
    QCheckBox* chkEccentricity;   // Max/3 at the centre and each corner
    QCheckBox* chkChangePoint;    // the error before rounding at zero and each row
    QPushButton* btnDefaultPlan;
    QPushButton* btnSettingsBack;
    QLabel* lblStartTemp;
    QLineEdit* edtStartTemp;  // °C, optional
    QLabel* lblWeightSet;
    QComboBox* cbbWeightSet;  // 0: none, then the sets by id
    QPushButton* btnEditWeightSet;
    QPushButton* btnStart;
    // What was typed in the division and capacity boxes while a preset
    // shows its own values there.
    QString FTypedDivision;
    QString FTypedCapacity;
    bool bProfileAtOpening = false;  // the remembered profile filled the page
    bool bKeepPlan = false;          // the next default plan asked for is the opening's
};
