// Why a port did not open, as the system tells it: the third line of the
// open error and the reason a reopen keeps waiting.
#pragma once

#include <QString>

#include <cstdint>

enum class TOpenCause { Other, NoPermission, NoDevice, InUse };

struct TOpenFailure {
    TOpenCause Cause = TOpenCause::Other;
    std::int64_t Pid = 0;  // InUse: the holder named by its lock file, 0 when none does
    QString Group{};       // NoPermission: the group that may open the device
    QString SystemText{};  // Other: the system's own words

    bool operator==(const TOpenFailure&) const = default;
};

// Asks the system about location right after an open failed: does it
// exist, does a lock file name a live holder, may this user open it.
TOpenFailure ProbeOpenFailure(const QString& location);

// The cause as the operator reads it, translated (context "TComm").
QString OpenFailureLine(const TOpenFailure& failure);

// The lock file names the serial port library uses for location, in the
// directories where such files live.
QStringList LockFilePaths(const QString& location);
