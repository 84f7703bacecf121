// SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl+C in the terminal) end
// the run as closing the window does, so the settings are still written.
#pragma once

// Call once, with the application object in place.
void QuitOnTerminationSignals();
