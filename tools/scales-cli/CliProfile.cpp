/*
 * Resolves a profile word to an ini file and reads its module settings with the calibration
 * profile reader. Any error from that reader becomes a usage failure, with the reader's message
 * translated.
 */
#include "CliProfile.h"

#include "CalibrationProfile.h"
#include "CliText.h"
#include "ExitStatus.h"
#include "Locations.h"

#include <QCoreApplication>

#include <filesystem>

namespace fs = std::filesystem;

QString Translated(const scales::TCalibrationMessage& message)
{
    // Format calls back with each text and its translation context, so the calibration layer's
    // messages go through the installed Qt translators.
    return QString::fromStdString(message.Format([](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    }));
}

scales::TModuleSettings ReadProfileSettings(const QString& nameOrPath)
{
    using scales::TCalibrationProfile;
    try {
        fs::path file;
        std::string name;
        // A path keeps its file and takes the profile name from it. A bare word such as "shop" or
        // "shop.ini" is the name "shop", looked for in ProfilesFolder as the file that FileFor
        // gives.
        if (nameOrPath.contains(u'/')) {
            file = fs::path(nameOrPath.toStdString());
            name = TCalibrationProfile::NameOfFile(file);
        } else {
            // "NAME" or "NAME.ini", as the console saves it.
            name = (nameOrPath.endsWith(QLatin1String(".ini")) ? nameOrPath.chopped(4) : nameOrPath).toStdString();
            const QString folder = ProfilesFolder();
            if (folder.isEmpty())
                throw ECliFailure(TExitStatus::Usage, TCliText::tr("no home folder: give the profile as a path"));
            file = TCalibrationProfile::FileFor(fs::path(folder.toStdString()), name);
        }
        return TCalibrationProfile::SettingsFromIniText(TCalibrationProfile::ReadFileText(file), name);
    } catch (const scales::ECalibrationError& e) {
        throw ECliFailure(TExitStatus::Usage, Translated(e.Message()));
    }
}
