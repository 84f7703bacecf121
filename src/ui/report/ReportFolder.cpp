/*
 * Keeps the last report folder in an INI file under the generic config location and proposes paths
 * in it. A stored folder is used only while it still exists as a directory; otherwise the
 * documents location is used.
 */
#include "ReportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString SettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane-scales/report.ini");
}

const QString Key = QStringLiteral("report/folder");

}  // namespace

QString ReportFolder()
{
    const QString folder = QSettings(SettingsFile(), QSettings::IniFormat).value(Key).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void RememberReportFolder(const QString& path)
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    // Stores the folder holding path, not the file itself.
    settings.setValue(Key, QFileInfo(path).absolutePath());
}

QString ProposedReportPath(const QString& fileName)
{
    return QDir(ReportFolder()).filePath(fileName);
}
