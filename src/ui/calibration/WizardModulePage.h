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
    void SetOperator(const QString& name);
    void FocusOperator();
    // The instrument's maker and type, from a profile and editable.
    QString Maker() const;
    QString Model() const;
    void SetInstrument(const QString& maker, const QString& model);
    scales::TAccuracyClass Class() const;
    void SetClass(scales::TAccuracyClass c);
    scales::TVerificationKind Kind() const;

    // The profile named in the box, typed or picked.
    QString ProfileName() const;
    void SetProfileName(const QString& name);
    // The profiles to pick from; what is typed stays.
    void ListProfiles(const std::vector<std::string>& names);
    // Beside the profile box: where a profile was saved, or why it was not
    // loaded; empty clears it.
    void ShowProfileStatus(const QString& text);

    // Why the page cannot be left (serial number or operator missing or
    // broken), the focus put in that box; empty when it can.
    QString Problem();

    // The next module: its serial number to be scanned.
    void ClearSerial();
    void FocusSerial();

signals:
    // Next pressed, or Enter in a box (a scanner types the number and
    // Enter); Enter in the serial box goes to an empty operator box first.
    void NextRequested();
    void LoadProfileRequested();
    void SaveProfileRequested();

protected:
    void changeEvent(QEvent* event) override;
    // Enter ends here: it moves the wizard on (or to the operator box), and
    // must not go on to the next page's Start, the wizard's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Retranslate();

    QLabel* lblSerial;
    QLineEdit* edtSerial;
    QLabel* lblOperator;
    QLineEdit* edtOperator;
    QLabel* lblStation;
    QLineEdit* edtStation;
    QLabel* lblMaker;
    QLineEdit* edtMaker;
    QLabel* lblModel;
    QLineEdit* edtModel;
    QLabel* lblProfile;
    QComboBox* cbbProfile;  // editable: the name to load or save
    QPushButton* btnLoadProfile;
    QPushButton* btnSaveProfile;
    QLabel* lblProfileStatus;
    QLabel* lblClass;
    QComboBox* cbbClass;  // III, IIII
    QLabel* lblKind;
    QComboBox* cbbKind;  // initial, in service
    QPushButton* btnModuleNext;
};
