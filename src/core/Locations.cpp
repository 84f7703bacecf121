/*
 * Builds the paths of the program's files from Qt's standard locations and the executable's
 * folder, and decides where the settings file lives by checking access around the file beside the
 * executable. LocateSettingsFile follows symbolic links first, so its checks apply to the file
 * that will really be written. The folder helpers all share one program subfolder under the user's
 * configuration or data folder.
 */
#include "Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#ifndef SCALES_DATA_FROM_BIN
// Taken relative to the executable's folder; a build can define it to point elsewhere.
#define SCALES_DATA_FROM_BIN "../share/quorvane-scales"
#endif

Q_LOGGING_CATEGORY(lcFiles, "scales.files", QtWarningMsg)

namespace {

// The file QSaveFile ends up writing: symbolic links followed, dangling or not.
QString FinalTarget(const QString& path)
{
    QFileInfo info(path);
    // The depth cap keeps a loop of links from hanging; after 128 hops the current path is used as
    // it is.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// name in the program's own folder of the user's configuration or data
// folder; empty without one.
QString InFolder(QStandardPaths::StandardLocation location, const char* name)
{
    const QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/quorvane-scales/") + QLatin1String(name);
}

}  // namespace

bool SystemAccess(const QString& path, int mode)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

TSettingsFile LocateSettingsFile(const QString& beside, const QString& user, const TAccessCheck& access)
{
    const QString target = FinalTarget(beside);
    const QFileInfo info(target);
    const bool exists = info.exists();
    const bool keepable = !exists || (info.isFile() && access(target, R_OK));
    const bool inPlace = exists && info.isFile() && access(target, W_OK);
    // The atomic replace creates a new file in the target's folder, so it needs write and search
    // permission on that folder, not on the file.
    const bool replace = access(info.absolutePath(), W_OK | X_OK);
    // Trace: a read-only iap.ini in a writable folder stays beside the executable. A read-only
    // file in a read-only folder moves to user, when user is not empty.
    if ((keepable && (inPlace || replace)) || user.isEmpty())
        return {beside, beside, {}};
    // The station's file is the seed and stays the read path until the user's file exists, so the
    // first run there starts from the station's settings.
    return {QFileInfo::exists(user) ? user : beside, user, beside};
}

QString UserSettingsPath()
{
    return InFolder(QStandardPaths::GenericConfigLocation, "iap.ini");
}

QString SettingsBesideExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/iap.ini");
}

TSettingsFile ProgramSettingsFile()
{
    return LocateSettingsFile(SettingsBesideExecutable(), UserSettingsPath());
}

QString ProfilesFolder()
{
    return InFolder(QStandardPaths::GenericConfigLocation, "profiles");
}

QString WeightSetsFolder()
{
    return InFolder(QStandardPaths::GenericConfigLocation, "weights");
}

QString WizardSettingsPath()
{
    return InFolder(QStandardPaths::GenericConfigLocation, "wizard.ini");
}

QString RecordsPath()
{
    return InFolder(QStandardPaths::GenericDataLocation, "records.sqlite");
}

QString StationKeyPath()
{
    return InFolder(QStandardPaths::GenericDataLocation, "station.key");
}

QString InstalledModuleStem(const QString& exePath)
{
    const QFileInfo exe(exePath);
    return QDir::cleanPath(exe.absolutePath() + QLatin1Char('/') + QStringLiteral(SCALES_DATA_FROM_BIN)) +
           QLatin1Char('/') + exe.fileName();
}
