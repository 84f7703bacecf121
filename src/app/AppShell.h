// The application's side of IShell: iap.ini and the language modules.
#pragma once

#include "Locations.h"
#include "Shell.h"

#include <functional>
#include <memory>
#include <optional>

// Picks the settings file of a run from the path the window names.
using TSettingsLocator = std::function<TSettingsFile(const QString& iniPath)>;

class TAppShell : public IShell {
public:
    // iap.ini exactly where the window names it.
    TAppShell() = default;
    // iap.ini where `locate` puts it; asked once, so that a run writes the
    // file it read. With `userLocale`, a file that names no LANGUAGE takes
    // the user's language from it (EnvironmentLocaleId for the program).
    explicit TAppShell(TSettingsLocator locate, std::function<std::uint32_t()> userLocale = {});

    TStartupSettings ReadSettings(const QString& iniPath) override;
    void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) override;
    bool LoadLanguageModule(std::uint32_t localeId) override;
    void ReloadAllForms() override;

private:
    const TSettingsFile& Locate(const QString& iniPath);

    TSettingsLocator FLocate;
    std::function<std::uint32_t()> FUserLocale;
    bool FUserLanguage = false;  // the locale of the last read came from FUserLocale
    std::optional<std::pair<QString, TSettingsFile>> FFile;
};

// The program's shell: iap.ini located by LocateSettingsFile with the user's
// folder as the alternative, or exactly `settingsFile` when one is given (a
// session of its own, such as scripts/run --simulate's); the user's language
// from the environment where the file names none.
std::unique_ptr<IShell> CreateAppShell(const QString& settingsFile = {});
