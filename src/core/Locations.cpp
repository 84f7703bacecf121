#include "Locations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#ifndef SCALES_DATA_FROM_BIN
#define SCALES_DATA_FROM_BIN "../share/quorvane-scales"
#endif

Q_LOGGING_CATEGORY(lcFiles, "scales.files", QtWarningMsg)

namespace {

// The file QSaveFile ends up writing: symbolic links followed, dangling or not.
QString FinalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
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
    const bool replace = access(info.absolutePath(), W_OK | X_OK);
    if ((keepable && (inPlace || replace)) || user.isEmpty())
        return {beside, beside, {}};
    return {QFileInfo::exists(user) ? user : beside, user, beside};
}

QString UserSettingsPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/quorvane-scales/iap.ini");
}

QString InstalledModuleStem(const QString& exePath)
{
    const QFileInfo exe(exePath);
    return QDir::cleanPath(exe.absolutePath() + QLatin1Char('/') + QStringLiteral(SCALES_DATA_FROM_BIN)) +
           QLatin1Char('/') + exe.fileName();
}
