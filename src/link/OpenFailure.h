// Why a port did not open, as the system tells it: the third line of the
// open error and the reason a reopen keeps waiting.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class TOpenCause { Other, NoPermission, NoDevice, InUse };

struct TOpenFailure {
    TOpenCause Cause = TOpenCause::Other;
    std::int64_t Pid = 0;  // InUse: the holder named by its lock file or open files, 0 when none is found
    QString Program{};     // InUse: the holder's process name, empty when unknown
    QString Group{};       // NoPermission: the group that may open the device
    QString SystemText{};  // Other: the system's own words

    bool operator==(const TOpenFailure&) const = default;
};

// Asks the system about location right after an open failed: does it
// exist, does a lock file name a live holder, may this user open it.
TOpenFailure ProbeOpenFailure(const QString& location);

// The cause as the operator reads it, translated (context "TComm").
QString OpenFailureLine(const TOpenFailure& failure);

// The process id a lock file's text names: its first line holds blanks,
// decimal digits and nothing else, within 1 and the system's largest id; 0
// for anything else.
std::int64_t LockTextPid(const QByteArray& text);
// The same when that process still runs and is no zombie, else 0.
std::int64_t LockTextHolder(const QByteArray& text);

// The name of process pid as the system keeps it (/proc/PID/comm); empty
// when it cannot be read.
QString ProcessName(std::int64_t pid);

// The lock file names the serial port library uses for location, in the
// directories where such files live.
QStringList LockFilePaths(const QString& location);
