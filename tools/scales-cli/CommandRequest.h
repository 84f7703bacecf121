// A command word and its argument as the frame it sends, checked by the
// one command table, with the window's messages.
#pragma once

#include "CommandFrame.h"
#include "CommandTable.h"

#include <QString>

#include <cstdint>

struct TFrameRequest {
    QString Command;   // "division"
    QString Argument;  // as given; empty for a command without one
    scales::TModuleCommand Module = scales::TModuleCommand::Zero;
    std::int32_t Value = 0;
    scales::CommandFrame Frame{};
    bool bCalibration = false;  // behind the calibration lock
};

// Throws ECliFailure(Usage) with the window's message (the text-to-integer
// rule's for a text that is no number); nothing is to be sent then.
TFrameRequest CommandRequest(const QString& command, const QString& argument = {});
// The same for a command of the table and a value already read.
TFrameRequest CommandRequest(scales::TModuleCommand command, std::int32_t value);
