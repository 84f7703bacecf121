/*
 * Resolves a profile name or path, reads the file with a size cap, parses it as INI and returns
 * the [PROFILE] keys as optional strings. A key that is absent stays unset, while a key present
 * with empty text is set to an empty string.
 */
#include "ProfileReader.h"

#include "CliText.h"
#include "ExitStatus.h"
#include "RegularFile.h"

#include <QStandardPaths>

// As in the settings reader: the header carries its (template) code.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// A profile is a few lines; anything larger is not one.
constexpr std::int64_t MaxProfileBytes = 1 << 20;

[[noreturn]] void Refuse(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

std::optional<QString> Value(const CSimpleIniA& ini, const char* key)
{
    const char* value = ini.GetValue("PROFILE", key, nullptr);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

}  // namespace

QString ProfileFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Empty when Qt knows no config location.
    return config.isEmpty() ? QString() : config + QStringLiteral("/quorvane-scales/profiles");
}

TProfileSettings ReadProfile(const QString& nameOrPath)
{
    TProfileSettings p;
    // A word with a slash is taken as a path as given, so a bare name is always looked up inside
    // the folder.
    if (nameOrPath.contains(u'/')) {
        p.Path = nameOrPath;
    } else {
        // A leading dot would name a hidden file or "..".
        if (nameOrPath.isEmpty() || nameOrPath.startsWith(u'.'))
            Refuse(TCliText::tr("'%1' is no profile name").arg(nameOrPath));
        // Example: "bench" and "bench.ini" both give <folder>/bench.ini.
        p.Path = ProfileFolder() + QLatin1Char('/') + nameOrPath +
                 (nameOrPath.endsWith(QLatin1String(".ini")) ? QString() : QStringLiteral(".ini"));
    }

    const TFileRead file = ReadRegularFile(p.Path, MaxProfileBytes);
    // Refuse never returns, so no case falls into the next.
    switch (file.Status) {
    case TFileReadStatus::Read:
        break;
    case TFileReadStatus::Missing:
        Refuse(TCliText::tr("no profile %1").arg(p.Path));
    case TFileReadStatus::NotRegular:
    case TFileReadStatus::TooLarge:
    case TFileReadStatus::Failed:
        Refuse(TCliText::tr("cannot read the profile %1").arg(p.Path));
    }

    // Section and key names match without regard to case, as in iap.ini.
    CSimpleIniA ini;
    if (ini.LoadData(file.Data.constData(), std::size_t(file.Data.size())) < 0)
        Refuse(TCliText::tr("cannot read the profile %1").arg(p.Path));
    p.Name = Value(ini, "NAME").value_or(QString());
    p.Division = Value(ini, "DIVISION");
    p.Preset = Value(ini, "PRESET");
    p.Capacity = Value(ini, "CAPACITY");
    p.Filter = Value(ini, "FILTER");
    p.Protocol = Value(ini, "PROTOCOL");
    // DIVISION and PRESET exclude each other; a key with an empty value still counts as set.
    if (p.Division && p.Preset)
        Refuse(TCliText::tr("the profile %1 sets both DIVISION and PRESET; it may set one of them").arg(p.Path));
    // A profile must change at least one setting.
    if (!p.Division && !p.Preset && !p.Capacity && !p.Filter && !p.Protocol)
        Refuse(TCliText::tr("the profile %1 sets none of DIVISION, PRESET, CAPACITY, FILTER, PROTOCOL").arg(p.Path));
    return p;
}
