// The main window as the calibration wizard's station: its one command
// wait and calibration lock, its line and the station's records.
#pragma once

#include "CalibrationStation.h"

class TCommandWait;
class TLineView;

class TWindowStation final : public ICalibrationStation {
public:
    // Each outlives the station; portName is the window's, as last opened;
    // records may be nullptr (none kept).
    TWindowStation(TCommandWait& commands, const TLineView& line, const QString& portName, IRecordStore* records);

    std::optional<scales::TAckResult> SendAndWait(const scales::CommandFrame& frame) override;
    bool Busy() const override;
    bool Authorise() override;
    QString PortName() const override { return FPortName; }
    TSerialDevice Adapter() const override;
    TLineEvent Line() const override;
    std::uint64_t AddReadingListener(TReadingListener listener) override;
    void RemoveReadingListener(std::uint64_t id) override;
    IRecordStore* Records() const override { return FRecords; }

private:
    TCommandWait& FCommands;
    const TLineView& FLine;
    const QString& FPortName;
    IRecordStore* FRecords;
};
