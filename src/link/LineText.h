// The line's state as the operator reads it, written once for the status
// bar and the wizard's paused run.
#pragma once

#include "uCommThread.h"

#include <QString>

// Lost: the port waited for, and why its last reopen failed when known;
// Open after a loss: its return; otherwise nothing.
QString LineStateText(const TLineEvent& event);
