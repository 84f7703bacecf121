/*
 * Turns calibration messages and exceptions into operator text: CalibrationText lets the message
 * format itself through a Qt translation callback, and ErrorText picks a text by the exception's
 * dynamic type.
 */
#include "CalibrationText.h"

#include "Exceptions.h"

#include <QCoreApplication>

QString CalibrationText(const scales::TCalibrationMessage& message)
{
    return QString::fromStdString(message.Format([](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    }));
}

QString ErrorText(const std::exception& e)
{
    // The casts are tried in order: the program's own exception, then a calibration error, then
    // anything else.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    // what() is the built-in text; the message keeps its source and context.
    if (const auto* calibration = dynamic_cast<const scales::ECalibrationError*>(&e))
        return CalibrationText(calibration->Message());
    return QString::fromLocal8Bit(e.what());
}
