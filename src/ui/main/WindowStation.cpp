/*
 * Puts the main window's command wait, line view, port name and record store behind the
 * calibration station interface, passing each call on; the serial adapter and the reading
 * listeners go through CommThread, which may be null.
 */
#include "WindowStation.h"

#include "CommandWait.h"
#include "LineView.h"

TWindowStation::TWindowStation(TCommandWait& commands, const TLineView& line, const QString& portName,
                               IRecordStore* records)
    : FCommands(commands), FLine(line), FPortName(portName), FRecords(records)
{
}

std::optional<scales::TAckResult> TWindowStation::SendAndWait(const scales::CommandFrame& frame)
{
    return FCommands.SendForResult(frame);
}

bool TWindowStation::Busy() const { return FCommands.Waiting(); }

bool TWindowStation::Authorise() { return FCommands.Authorise(); }

// The link object is main()'s, and may be missing when it could not be made.
TSerialDevice TWindowStation::Adapter() const { return CommThread ? CommThread->Adapter() : TSerialDevice{}; }

TLineEvent TWindowStation::Line() const { return FLine.Event(); }

std::uint64_t TWindowStation::AddReadingListener(TReadingListener listener)
{
    // Without CommThread no listener is added and 0 is returned; RemoveReadingListener ignores an
    // id of 0, so the pair stays matched.
    return CommThread ? CommThread->AddReadingListener(std::move(listener)) : 0;
}

void TWindowStation::RemoveReadingListener(std::uint64_t id)
{
    if (id && CommThread)
        CommThread->RemoveReadingListener(id);
}
