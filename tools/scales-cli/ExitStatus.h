// What a run of scales-cli ends with: the exit status scripts act on, and
// the failure that carries one up to main().
#pragma once

#include "Exceptions.h"

#include <QString>

enum class TExitStatus : int {
    Done = 0,
    Usage = 1,          // bad command line or value, nothing sent
    ErrorAnswer = 2,    // the module answered "ER"
    NoAnswer = 3,       // no answer within 5000 ms (read: not all readings in time)
    OpenFailed = 4,     // the port could not be opened
    PortLost = 5,       // the port went away
    WrongPassword = 6,  // the calibration lock stayed closed
    NotSuited = 7,      // the platform does not suit the calibration (--force goes on)
    NoStationKey = 8,   // station-key: the key file could not be read or made
};

class ECliFailure : public Exception {
public:
    ECliFailure(TExitStatus status, QString message) : Exception(std::move(message)), FStatus(status) {}
    TExitStatus Status() const { return FStatus; }

private:
    TExitStatus FStatus;
};
