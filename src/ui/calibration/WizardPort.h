// What the wizard takes from the main window: its one command wait, its
// calibration lock and its line's state text. Kept as functions so the
// wizard knows nothing of the window.
#pragma once

#include "CalibrationCommand.h"
#include "CommandFrame.h"

#include <QString>

#include <functional>
#include <optional>

struct TWizardPort {
    // Sends and awaits the acknowledgement; nothing while another command waits.
    std::function<std::optional<scales::TAckResult>(const scales::CommandFrame&)> SendAndWait;
    // True while a command (the window's or the wizard's) waits.
    std::function<bool()> Busy;
    // The calibration lock: the password asked once per run.
    std::function<bool()> Authorise;
    // The line's own status text, for a paused wizard.
    std::function<QString()> LineText;
    // The port as opened, for the record.
    std::function<QString()> PortName;
};
