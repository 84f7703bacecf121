// A calibration profile as scales-cli apply takes it: by name from the
// console's profiles folder or by path, read by the console's own reader.
#pragma once

#include "CalibrationMessage.h"
#include "SettingsOrder.h"

#include <QString>

// A word without "/" is a profile name, looked for in the console's folder
// as NAME.ini; a word with one is a file path. Throws ECliFailure(Usage)
// with the reader's message, in the user's language.
scales::TModuleSettings ReadProfileSettings(const QString& nameOrPath);

// A calibration layer's message in the language installed.
QString Translated(const scales::TCalibrationMessage& message);
