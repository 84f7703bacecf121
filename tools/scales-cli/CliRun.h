// One run of scales-cli: the command the options name, from its checks to
// its exit status.
#pragma once

#include "CliOptions.h"

// Throws ECliFailure with the status to exit with; other exceptions are
// the settings file's.
int RunCli(const TCliOptions& options);
