// What the calibration wizard needs of the station it runs on: the window's
// one command wait and calibration lock, its line with its readings, and the
// station's records. The main window provides it; the wizard knows no more
// of the window than this.
#pragma once

#include "CalibrationCommand.h"
#include "CommandFrame.h"
#include "IRecordStore.h"
#include "PortMap.h"
#include "uCommThread.h"

#include <QString>

#include <cstdint>
#include <optional>

class ICalibrationStation {
public:
    using TReadingListener = TCommThread::TReadingListener;

    virtual ~ICalibrationStation() = default;

    // Sends and awaits the acknowledgement; nothing while another command waits.
    virtual std::optional<scales::TAckResult> SendAndWait(const scales::CommandFrame& frame) = 0;
    // True while a command (the window's or the wizard's) waits.
    virtual bool Busy() const = 0;
    // The calibration lock: the password asked once per run.
    virtual bool Authorise() = 0;

    // The port as opened, for the record.
    virtual QString PortName() const = 0;
    // The device opened as the system listed it: a USB adapter's identity.
    virtual TSerialDevice Adapter() const = 0;
    // The line's state now, with the port waited for and why.
    virtual TLineEvent Line() const = 0;
    // Every reading decoded, on the GUI thread; an id for the removal, 0
    // when there is no link to listen to.
    virtual std::uint64_t AddReadingListener(TReadingListener listener) = 0;
    virtual void RemoveReadingListener(std::uint64_t id) = 0;

    // Where finished records are kept; nullptr: none are kept in this run.
    virtual IRecordStore* Records() const = 0;
};
