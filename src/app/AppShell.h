// The application's side of IShell: iap.ini and the language modules.
#pragma once

#include "Shell.h"

#include <memory>

std::unique_ptr<IShell> CreateAppShell();
