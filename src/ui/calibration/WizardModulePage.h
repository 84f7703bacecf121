// The wizard's first page: the module's serial number, the operator and the
// station, the profile to load or save, the accuracy class and the kind of
// verification.
#pragma once

#include "ToleranceTable.h"

#include <QWizardPage>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TWizardModulePage : public QWizardPage {
    Q_OBJECT
public:
    explicit TWizardModulePage(QWidget* parent = nullptr);

    QString Serial() const;
    QString Operator() const;
    QString Station() const;
    void SetStation(const QString& station);
    scales::TAccuracyClass Class() const;
    void SetClass(scales::TAccuracyClass c);
    scales::TVerificationKind Kind() const;

    // The profile named in the box, typed or picked.
    QString ProfileName() const;
    // The profiles to pick from; what is typed stays.
    void ListProfiles(const std::vector<std::string>& names);

    // The next module: its serial number to be scanned.
    void ClearSerial();
    void FocusSerial();

signals:
    // Next pressed, or Enter in a box (a scanner types the number and Enter).
    void NextRequested();
    void LoadProfileRequested();
    void SaveProfileRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    QLabel* lblSerial;
    QLineEdit* edtSerial;
    QLabel* lblOperator;
    QLineEdit* edtOperator;
    QLabel* lblStation;
    QLineEdit* edtStation;
    QLabel* lblProfile;
    QComboBox* cbbProfile;  // editable: the name to load or save
    QPushButton* btnLoadProfile;
    QPushButton* btnSaveProfile;
    QLabel* lblClass;
    QComboBox* cbbClass;  // III, IIII
    QLabel* lblKind;
    QComboBox* cbbKind;  // initial, in service
    QPushButton* btnModuleNext;
};
