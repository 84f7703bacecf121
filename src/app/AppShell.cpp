#include "AppShell.h"

#include "Exceptions.h"
#include "LocaleNames.h"
#include "Reinit.h"
#include "ReloadAllForms.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TAppShell::TAppShell(TSettingsLocator locate, std::function<std::uint32_t()> userLocale)
    : FLocate(std::move(locate)), FUserLocale(std::move(userLocale))
{
}

const TSettingsFile& TAppShell::Locate(const QString& iniPath)
{
    if (!FFile || FFile->first != iniPath)
        FFile.emplace(iniPath, FLocate ? FLocate(iniPath) : TSettingsFile{iniPath, iniPath, {}});
    return FFile->second;
}

TStartupSettings TAppShell::ReadSettings(const QString& iniPath)
{
    const TSettingsFile& file = Locate(iniPath);
    qCInfo(lcFiles) << "settings read from" << file.ReadPath << "written to" << file.WritePath;
    TStartupSettings settings = ReadSettingsFile(file.ReadPath);
    FUserLanguage = !settings.bLanguageSet && FUserLocale;
    if (FUserLanguage)
        settings.Language = FUserLocale();
    return settings;
}

void TAppShell::WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate)
{
    const TSettingsFile& file = Locate(iniPath);
    if (!file.SeedPath.isEmpty() && !QFileInfo::exists(file.WritePath)) {
        // Failures here show as the write's own failure just below.
        QDir().mkpath(QFileInfo(file.WritePath).absolutePath());
        const QFileInfo seed(file.SeedPath);
        if (seed.isFile() && QFile::copy(file.SeedPath, file.WritePath)) {
            // The copy keeps the station file's mode, often read-only.
            QFile::setPermissions(file.WritePath,
                                  QFile::permissions(file.WritePath) | QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    WriteCommSettingsFile(file.WritePath, com, baudRate);
}

bool TAppShell::LoadLanguageModule(std::uint32_t localeId)
{
    // A broken module is reported after the two-letter one took its place;
    // the windows show that one's texts behind the report.
    QTranslator* const before = Reinit::CurrentLanguageModule();
    try {
        if (Reinit::LoadLanguageModule(localeId))
            return true;
        // A user's language without a module of its own reads English rather
        // than the built-in Chinese, unless it is Chinese; a LANGUAGE the file
        // names is taken as it stands.
        constexpr std::uint32_t English = 1033;
        if (FUserLanguage && localeId != English && !IsChineseLocale(localeId))
            return Reinit::LoadLanguageModule(English) != nullptr;
        return false;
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

std::unique_ptr<IShell> CreateAppShell(const QString& settingsFile)
{
    if (!settingsFile.isEmpty()) {
        return std::make_unique<TAppShell>(
            [settingsFile](const QString&) { return TSettingsFile{settingsFile, settingsFile, {}}; },
            EnvironmentLocaleId);
    }
    return std::make_unique<TAppShell>(
        [](const QString& iniPath) { return LocateSettingsFile(iniPath, UserSettingsPath()); }, EnvironmentLocaleId);
}
