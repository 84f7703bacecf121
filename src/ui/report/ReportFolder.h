// The folder a report was last saved to, proposed for the next one: kept
// as one value, [report] folder, in $XDG_CONFIG_HOME/quorvane-scales/report.ini
// (until core/Locations names the file). Without one, the user's documents.
#pragma once

#include <QString>

QString ReportFolder();
// Remembers the folder of path, a report just saved.
void RememberReportFolder(const QString& path);
// The full path proposed for a report named fileName.
QString ProposedReportPath(const QString& fileName);
