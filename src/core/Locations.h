// Every file the program keeps, decided here once: iap.ini beside the
// executable where it can be kept there, else in the user's own
// configuration folder; calibration profiles and weight sets in that
// folder; the records and the station's key in the user's data folder;
// language modules beside the executable, then in the installed data folder.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// "scales.files": which settings file and language module a run uses, as
// info messages (QT_LOGGING_RULES="scales.files.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// The settings file one run reads and writes.
struct TSettingsFile {
    QString ReadPath;   // read at start-up; need not exist
    QString WritePath;  // written at shutdown
    // Copied to WritePath before the first write when that file does not
    // exist yet, so that a user's file starts as the station's file.
    QString SeedPath;
};

// access(2) with the effective ids: is `mode` (R_OK, W_OK, X_OK) allowed on
// the file or folder `path`. Replaced in tests, where root may do anything.
using TAccessCheck = std::function<bool(const QString& path, int mode)>;
bool SystemAccess(const QString& path, int mode);

// `beside` is iap.ini beside the executable. It is kept there when its text
// can be kept (missing, or a readable regular file) and it can be written:
// in place, or by the atomic replace, which creates a file in its folder (the
// link target's folder for a symbolic link). Otherwise the run uses `user`,
// reading it once it exists and the station's file before that. An empty
// `user` (no home folder) leaves the file beside the executable.
TSettingsFile LocateSettingsFile(const QString& beside, const QString& user,
                                 const TAccessCheck& access = SystemAccess);

// $XDG_CONFIG_HOME/quorvane-scales/iap.ini ($HOME/.config/... without it);
// empty when there is neither.
QString UserSettingsPath();

// iap.ini beside the executable.
QString SettingsBesideExecutable();
// The settings file of this run, by LocateSettingsFile from the two above:
// the window, the records and scales-cli all read this one.
TSettingsFile ProgramSettingsFile();

// $XDG_CONFIG_HOME/quorvane-scales/profiles, the calibration profiles.
QString ProfilesFolder();
// $XDG_CONFIG_HOME/quorvane-scales/weights, the weight sets' files.
QString WeightSetsFolder();
// $XDG_CONFIG_HOME/quorvane-scales/wizard.ini, what the calibration wizard
// remembers between runs (operator, profile, weight set); never a password.
QString WizardSettingsPath();
// $XDG_DATA_HOME/quorvane-scales/records.sqlite ($HOME/.local/share/...
// without it), the station's records.
QString RecordsPath();
// $XDG_DATA_HOME/quorvane-scales/station.key, the station's secret
// signing key (mode 0600).
QString StationKeyPath();
// Each of these five is empty when there is no home folder.

// The executable's path moved into the installed data folder
// (<prefix>/share/quorvane-scales/ for <prefix>/bin/quorvane-scales): the
// language modules there carry the executable's name.
QString InstalledModuleStem(const QString& exePath);
