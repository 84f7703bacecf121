#include "AppShell.h"

// Placeholder until the settings file and language modules exist: the window
// then starts with every default.
std::unique_ptr<IShell> CreateAppShell()
{
    return nullptr;
}
