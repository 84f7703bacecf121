// The command line: scales-cli [OPTION]... COMMAND [ARGUMENT]
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class TOutputForm { Plain, Csv, Json };

struct TCliOptions {
    bool bHelp = false;
    bool bVersion = false;
    bool bVerbose = false;  // -v: every frame and chunk on standard error
    bool bForce = false;    // --force: cal-zero and cal-span on any platform
    std::optional<QString> Port;  // as typed; the console's setting without it
    std::optional<QString> Baud;
    TOutputForm Output = TOutputForm::Plain;
    std::optional<QString> PasswordFile;
    QString Command;
    QString Argument;  // the command's one argument, when it takes one
    int Count = 1;             // read --count
    std::optional<double> TimeoutSeconds;  // read --timeout; none: as the count needs
    std::optional<double> Seconds;  // watch --seconds
};

// Options may stand before or after the command; "--" ends them. A word
// starting with "-" and a digit or "$" is a value ("division -5"), not an
// option. Throws ECliFailure(Usage).
TCliOptions ParseCommandLine(const QStringList& arguments);

// The commands that send one frame and wait for its acknowledgement.
bool IsFrameCommand(const QString& command);
// cal-zero and cal-span: behind the calibration lock.
bool IsCalibrationCommand(const QString& command);

QString HelpText();
QString VersionText();  // "scales-cli 1.0"
