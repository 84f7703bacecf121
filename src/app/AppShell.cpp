#include "AppShell.h"

#include "Exceptions.h"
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
    // A broken module is reported after the two-letter one took its place;
    // the windows show that one's texts behind the report.
    QTranslator* const before = Reinit::CurrentLanguageModule();
    try {
        return Reinit::LoadLanguageModule(localeId) != nullptr;
    } catch (const Exception&) {
        if (Reinit::CurrentLanguageModule() != before)
            ReloadAllForms();
        throw;
    }
}

void TAppShell::ReloadAllForms()
{
    Reinit::ReloadAllForms();
}

std::unique_ptr<IShell> CreateAppShell()
{
    return std::make_unique<TAppShell>();
}
