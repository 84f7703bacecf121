// What the window's creation and destruction need of the application shell:
// the settings file and the language modules. The application implements it;
// tests pass their own or none (all defaults, no language module).
#pragma once

#include "StartupSettings.h"

#include <QString>

#include <cstdint>

class IShell {
public:
    virtual ~IShell() = default;
    // Reads iap.ini; a missing or unreadable file gives the defaults. Throws
    // on text that cannot be taken in.
    virtual TStartupSettings ReadSettings(const QString& iniPath) = 0;
    // Writes the two [COMMUNICATION] lines, keeping everything else in the
    // file. Throws Exception("Unable to write to <path>") and leaves the file as it was.
    virtual void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) = 0;
    // Finds and installs the module for the locale; false when there is none.
    // Throws when a module file is read but holds no module.
    virtual bool LoadLanguageModule(std::uint32_t localeId) = 0;
    // Re-applies the texts of every open window in place.
    virtual void ReloadAllForms() = 0;
};
