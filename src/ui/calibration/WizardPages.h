// The wizard's pages as plain sets of controls, built into a QStackedWidget.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

// Serial number, operator, station; the profile; class and kind.
struct TModulePage {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    QWidget* Page = nullptr;
    QLineEdit* Serial = nullptr;
    QLineEdit* Operator = nullptr;
    QLineEdit* Station = nullptr;
    QComboBox* Profile = nullptr;  // editable: the name to load or save
    QPushButton* LoadProfile = nullptr;
    QPushButton* SaveProfile = nullptr;
    QComboBox* Class = nullptr;  // III, IIII
    QComboBox* Kind = nullptr;   // initial, in service
    QPushButton* Next = nullptr;
    void Build(QWidget* parent);
    void Retranslate();
};

// The settings to apply and the loads of the verification.
struct TSettingsPage {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    QWidget* Page = nullptr;
    QComboBox* Preset = nullptr;  // 0: single division value, 1 and 2: the presets
    QLineEdit* Division = nullptr;
    QLineEdit* Capacity = nullptr;
    QLineEdit* Filter = nullptr;
    QLineEdit* Protocol = nullptr;
    QLineEdit* TestWeight = nullptr;
    QSpinBox* SettleMs = nullptr;
    QTableWidget* Loads = nullptr;  // one column, grams
    QPushButton* DefaultPlan = nullptr;
    QPushButton* Back = nullptr;
    QPushButton* Start = nullptr;
    void Build(QWidget* parent);
    void Retranslate();
};

// Zero, span and verification: one layout, its title set by the step.
struct TRunPage {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    QWidget* Page = nullptr;
    QLabel* Title = nullptr;
    QLabel* Weight = nullptr;
    QLabel* Instruction = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* Status = nullptr;  // a stop's reason, the lost line
    QCheckBox* AutoAdvance = nullptr;
    QPushButton* Capture = nullptr;
    QPushButton* Retry = nullptr;
    QPushButton* Abort = nullptr;
    void Build(QWidget* parent);
    void Retranslate();
};

// The rows, the verdict and the two saves.
struct TResultPage {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    QWidget* Page = nullptr;
    QTableWidget* Rows = nullptr;
    QLabel* Verdict = nullptr;
    QLabel* Failures = nullptr;
    QLineEdit* Note = nullptr;
    QPushButton* SaveReport = nullptr;
    QPushButton* SaveRecord = nullptr;
    QPushButton* NewRun = nullptr;
    void Build(QWidget* parent);
    void Retranslate();
};
