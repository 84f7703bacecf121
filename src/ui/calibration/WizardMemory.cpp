/*
 * Loads and stores the wizard's three remembered texts under wizard/ keys in an INI file at
 * WizardSettingsPath(). An empty path means there is no file: Read gives empty texts and Write
 * does nothing. A key missing from the file reads as an empty string.
 */
#include "WizardMemory.h"

#include "Locations.h"

#include <QSettings>

namespace {

const QString OperatorKey = QStringLiteral("wizard/operator");
const QString ProfileKey = QStringLiteral("wizard/profile");
const QString WeightSetKey = QStringLiteral("wizard/weightset");

}  // namespace

TWizardMemory TWizardMemory::Read()
{
    const QString path = WizardSettingsPath();
    if (path.isEmpty())
        return {};
    const QSettings file(path, QSettings::IniFormat);
    return {file.value(OperatorKey).toString(), file.value(ProfileKey).toString(), file.value(WeightSetKey).toString()};
}

void TWizardMemory::Write() const
{
    const QString path = WizardSettingsPath();
    if (path.isEmpty())
        return;
    QSettings file(path, QSettings::IniFormat);
    file.setValue(OperatorKey, Operator);
    file.setValue(ProfileKey, Profile);
    file.setValue(WeightSetKey, WeightSet);
}
