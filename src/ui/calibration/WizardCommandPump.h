// Sends what the procedure asks for, one command at a time, through the
// station's one command wait. The wait runs the event loop, so readings (and
// Pump() again) come in meanwhile; a guard keeps to one command, and a
// command the window's own wait holds up goes once that wait is over.
#pragma once

#include "CalibrationCommand.h"
#include "CalibrationProcedure.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class ICalibrationStation;

class TWizardCommandPump : public QObject {
    Q_OBJECT
public:
    // procedure: the run the wizard holds now, nullptr for none.
    TWizardCommandPump(ICalibrationStation& station, std::function<scales::TCalibrationProcedure*()> procedure,
                       QObject* parent = nullptr);

    void Pump();
    // A new run or none: a command taken from the last one is not sent, and
    // an answer still awaited for it is not handed to the next.
    void Reset();

signals:
    // The procedure took an acknowledgement.
    void Answered();

private:
    void PumpLater();

    ICalibrationStation& FStation;
    std::function<scales::TCalibrationProcedure*()> FProcedure;
    std::optional<scales::TCommandRequest> FPending;  // taken, not yet sent: another command waits
    std::uint64_t FRun = 0;
    bool bPumping = false;
};
