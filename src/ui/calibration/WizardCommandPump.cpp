/*
 * Moves commands from the wizard's current procedure to the station one at a time. Pump loops: it
 * takes a request into FPending, sends it through SendAndWait unless the station is busy, and
 * hands the acknowledgement back to the procedure before emitting Answered. A busy station, or a
 * wait with no result, retries through PumpLater. Reset drops the held request and bumps FRun, so
 * an answer that arrives after a new run began is thrown away.
 */
#include "WizardCommandPump.h"

#include "CalibrationStation.h"
#include "Exceptions.h"

#include <QTimer>

using namespace scales;

namespace {

constexpr int BusyRetryMs = 100;

bool IsCalibration(TCalibrationCommand c)
{
    return c == TCalibrationCommand::CalibrateZero || c == TCalibrationCommand::CalibrateSpan;
}

}  // namespace

TWizardCommandPump::TWizardCommandPump(ICalibrationStation& station, std::function<TCalibrationProcedure*()> procedure,
                                       QObject* parent)
    : QObject(parent), FStation(station), FProcedure(std::move(procedure))
{
}

void TWizardCommandPump::Reset()
{
    FPending.reset();
    ++FRun;
}

void TWizardCommandPump::PumpLater()
{
    // A single shot with this pump as context, so the retry is dropped if the pump is destroyed
    // first.
    QTimer::singleShot(BusyRetryMs, this, [this] { Guarded([this] { Pump(); }); });
}

void TWizardCommandPump::Pump()
{
    // SendAndWait runs the event loop, so a reading or a timer may call Pump again mid-send; that
    // inner call returns at once.
    if (bPumping)
        return;
    bPumping = true;
    // A throwing send must not leave the pump shut for good.
    struct TDone {
        bool& b;
        ~TDone() { b = false; }
    } done{bPumping};
    for (;;) {
        TCalibrationProcedure* proc = FProcedure();
        if (!proc || proc->Finished())
            return;
        if (!FPending)
            FPending = proc->TakeRequest();
        if (!FPending)
            return;
        if (FStation.Busy()) {
            // The window's own command waits; ours goes once it is answered.
            PumpLater();
            return;
        }
        const TCommandRequest request = *FPending;
        const std::uint64_t run = FRun;
        // Starts as NotSent: a zero or span calibration the station does not authorise is
        // acknowledged as not sent, and no frame goes out.
        std::optional<TAckResult> result = TAckResult::NotSent;
        if (!IsCalibration(request.Command) || FStation.Authorise())
            result = FStation.SendAndWait(FrameFor(request));
        if (run != FRun)
            continue;  // the run was left meanwhile
        // With no result, FPending is kept, so the same request is tried again 100 ms later.
        if (!result) {
            PumpLater();
            return;
        }
        FPending.reset();
        proc->Acknowledged(*result, std::chrono::system_clock::now());
        emit Answered();
    }
}
