// The std-only calibration layer's texts in the operator's language, and
// the one reading of an exception for a box or a status text.
#pragma once

#include "CalibrationMessage.h"

#include <QString>

#include <exception>

// Translated in the message's own context, its arguments too.
QString CalibrationText(const scales::TCalibrationMessage& message);

// What an exception says in the operator's language: the console's own as
// raised, a calibration error translated now, any other as what() reads.
QString ErrorText(const std::exception& e);
