#include "WizardSpanPage.h"

TWizardSpanPage::TWizardSpanPage(QWidget* parent) : TWizardStepPage("pageSpan", parent) {}

QString TWizardSpanPage::Title(const scales::TCalibrationProcedure&) const { return tr("满重校准"); }
