#include "AppShell.h"

#include "Reinit.h"
#include "Settings.h"

TStartupSettings TAppShell::ReadSettings(const QString& iniPath)
{
    return ReadSettingsFile(iniPath);
}

void TAppShell::WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate)
{
    WriteCommSettingsFile(iniPath, com, baudRate);
}

bool TAppShell::LoadLanguageModule(std::uint32_t localeId)
{
    return Reinit::LoadLanguageModule(localeId) != nullptr;
}

void TAppShell::ReloadAllForms()
{
    Reinit::ReloadAllForms();
}

std::unique_ptr<IShell> CreateAppShell()
{
    return std::make_unique<TAppShell>();
}
