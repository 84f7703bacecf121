// The guided calibration and verification of one module: (a) the settings,
// each acknowledged; (b) zero calibration on a stable empty platform, then
// a check that the reading settles at 0 within ±0.5 e; (c) span calibration
// with the test weight on and stable, then a check that it settles at the
// test weight within ±0.5 e, and with the platform emptied again at 0
// within ±0.5 e; (d) the verification rows of the plan, each a stable
// reading with its error and MPE; (e) the verdict. The result is a
// TCalibrationRecord. Every reading taken is the settled value of the
// stability window (TStabilityJudge::Settled).
//
// Guards (TCalibrationGuards) keep a reading that contradicts the step from
// being taken: it is named in Guard() (and Instruction()) and taken only by
// TakeAnyway(). An overload at a row is a failed row, never a wait.
//
// The procedure sends nothing and keeps no clock. Its host (the wizard
// window) drives it:
//
//   procedure.Start(header, now);
//   after every call below, and whenever it likes:
//     if (auto request = procedure.TakeRequest()) {
//         // send FrameFor(*request) through the one acknowledgement wait
//         // (zero calibration through the calibration lock first);
//         // readings keep arriving meanwhile and go to Reading() as usual
//         procedure.Acknowledged(result, now);   // Ok, Error, NoAnswer, NotSent
//     }
//   every decoded reading:       procedure.Reading(reading, receiveTime);
//   the port lost / back:        procedure.LineLost(); procedure.LineBack();
//   the port closed, or cancel:  procedure.Abort(now);   // record incomplete
//   a stop (Stopped()):          show StopReason(), offer Retry();
//   auto-advance off:            a "记录" button calls Capture(now);
//   show:                        Step(), RowIndex(), Instruction(), Progress(),
//                                WaitReason(), Guard(), AwaitingLift();
//   a guard named (Guard()):     the operator mends it, or the UI calls
//                                TakeAnyway(now) ("仍然记录"; ZeroFar is a
//                                yes/no question, its text the question);
//   a row again, before the verdict: Retake(row, now), CancelRetake();
//   bReviewBeforeVerdict:        in Review, Retake() or Conclude(now);
//   bChangePoint:                while BeforeRoundingDue() names a load, run
//                                TChangePoint there and hand its result to
//                                SetZeroBeforeRounding() / SetBeforeRounding();
//   at the end (Finished()):     Record(), with SetNote() until it is saved.
//
// A step waits for readings without a time limit; the host's own wait
// bounds each command (5000 ms), and the operator can always abort.
#pragma once

#include "CalibrationCommand.h"
#include "CalibrationGuards.h"
#include "CalibrationMessage.h"
#include "CalibrationRecord.h"
#include "ChangePoint.h"
#include "ReplyParser.h"
#include "ScaleRange.h"
#include "StabilityJudge.h"
#include "TestPlan.h"
#include "ToleranceTable.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scales {

struct TCalibrationSetup {
    TScaleRange Range;  // a division value and capacity, or a preset
    std::int32_t Filter = 6;
    std::int32_t Protocol = 0;
    TAccuracyClass Class = TAccuracyClass::III;
    TVerificationKind Kind = TVerificationKind::Initial;
    std::int64_t TestWeight = 15000;  // grams, 1 to Max
    TTestPlan Plan;                   // at least one row
    std::chrono::milliseconds SettleWindow = TStabilityJudge::DefaultWindow;
    bool bAutoAdvance = true;  // take each reading by itself once stable
    // A span reading must lie within this percent of the test weight, 1 to 50.
    std::int32_t SpanBandPercent = TCalibrationGuards::DefaultSpanBandPercent;
    // After the last row, wait in Review (rows may be taken again) until
    // Conclude(); otherwise the verdict follows the last row at once.
    bool bReviewBeforeVerdict = false;
    // The error before rounding by the change-point method: E0 on the empty
    // platform before the first row, E after each row; rows judged on Ec.
    bool bChangePoint = false;
    // The reference weights of the run, named in the record; each row
    // records the fewest of its pieces that make the row's load.
    std::optional<TWeightSet> Weights;

    // The first value out of range, or nothing.
    std::optional<TCalibrationMessage> Check() const;
    // What a run needs beyond Check(): class, e, Max and n within OIML R 76-1
    // Table 3, and a plan that reaches Max. The procedure refuses a setup
    // that fails it before any frame goes out; a profile may still hold it.
    std::optional<TCalibrationMessage> CheckRun() const;
};

// Who and where: the record's header.
struct TRecordHeader {
    std::string Serial;
    std::string Operator;
    std::string Station;
    std::string ConsoleVersion;
    std::string Port;  // kept as given; bytes that are not text are replaced
    std::optional<TUsbIdentity> Usb;
    std::string Supersedes;  // id of a record this one corrects, or empty
    // The instrument and the conditions at the start, for the report.
    std::string Maker;
    std::string Model;
    std::optional<std::int32_t> StartDeciCelsius;

    std::optional<TCalibrationMessage> Check() const;
};

// Where the change-point method is to run now: the run holds still (no
// row is taken) until its result is given.
struct TBeforeRoundingDue {
    std::optional<std::size_t> Row;  // index into Record().Rows; nothing: E0 at zero
    std::int64_t Load = 0;           // L, grams
    std::int32_t Indication = 0;     // I, the stable reading taken there
    std::int32_t E = 1;              // of the partial range at L
    bool operator==(const TBeforeRoundingDue&) const = default;
};

enum class TProcedureStep {
    NotStarted,
    Settings,      // (a) the setting frames in turn
    ZeroEmpty,     // (b) waiting for a stable empty platform
    ZeroCommand,   //     zero calibration to send, or its answer awaited
    ZeroCheck,     //     waiting for the reading to settle at 0
    SpanLoad,      // (c) waiting for the test weight, stable
    SpanCommand,   //     span calibration to send, or its answer awaited
    SpanCheck,     //     waiting for the reading to settle at the test weight
    EmptyCheck,    //     the platform emptied: the reading back at 0 within ±0.5 e
    Verification,  // (d) the row RowIndex() of the plan
    Review,        //     every row taken (bReviewBeforeVerdict): Retake() or Conclude()
    Finished,      // (e) Record() holds the verdict, or the record is incomplete
};

class TCalibrationProcedure {
public:
    // Throws ECalibrationError when setup.Check() or setup.CheckRun() finds a fault.
    explicit TCalibrationProcedure(TCalibrationSetup setup);

    // Throws ECalibrationError for a header fault or a second start.
    void Start(const TRecordHeader& header, TCalTime now);

    // The command to send now, once: after this the procedure waits for
    // Acknowledged(). Nothing while stopped, paused, waiting or finished.
    std::optional<TCommandRequest> TakeRequest();
    // The answer to the request taken; false (and nothing changes) when no
    // request is outstanding. Anything but Ok stops at that step.
    bool Acknowledged(TAckResult result, TCalTime now);

    // A decoded reading and its receive time.
    void Reading(const TReading& reading, TCalTime received);
    // Takes the settled reading for the step waiting for one, when stable;
    // otherwise the reason it cannot. Meant for auto-advance off, allowed
    // always; the guards hold as they do for a reading taken by itself (a
    // refused reading is named in Guard() and its text returned), and an
    // overload at a row is taken as a failed row at once.
    std::optional<TCalibrationMessage> Capture(TCalTime now);
    // The reading Guard() names, taken on purpose: zero or span calibrated
    // on it, or the row recorded with it, marked taken anyway in the record.
    std::optional<TCalibrationMessage> TakeAnyway(TCalTime now);
    // The reading a guard refuses at the present step, until the platform
    // changes by more than 1 e or the step moves on.
    const std::optional<TGuardFinding>& Guard() const { return FGuard; }

    // Before the verdict (Verification or Review): the plan's row taken
    // again. The step goes to that row; its capture keeps the earlier one
    // in the record, marked repeated, and the run goes back to where it
    // was. Refused (with the reason) for a row not yet taken.
    std::optional<TCalibrationMessage> Retake(std::size_t row, TCalTime now);
    bool MayRetake(std::size_t row) const;
    bool Retaking() const { return FResume.has_value(); }
    // Back to where the run was before Retake(), nothing taken.
    bool CancelRetake();
    // In Review: the verdict on the rows as they stand.
    std::optional<TCalibrationMessage> Conclude(TCalTime now);

    // A repetition row waits for the load to go off (a reading near zero,
    // stable or not) before it takes the load put on again.
    bool AwaitingLift() const;
    void SetAutoAdvance(bool bAuto) { FSetup.bAutoAdvance = bAuto; }
    bool AutoAdvance() const { return FSetup.bAutoAdvance; }

    // After a stop: the same step again (a setting resent; a calibration
    // from its stable reading on). False when not stopped.
    bool Retry();
    // The line is gone: nothing is taken or asked until it is back; the
    // step then waits for fresh stable readings.
    void LineLost();
    void LineBack();
    // Ends here: the record is marked incomplete, with no verdict.
    void Abort(TCalTime now);

    // The free note, checked against its rule; refused texts change nothing.
    std::optional<TCalibrationMessage> SetNote(const std::string& note);
    // The temperature typed at the end, once the run is finished (as the
    // note, until the record is kept); a value out of range changes nothing.
    std::optional<TCalibrationMessage> SetEndTemperature(std::optional<std::int32_t> deciCelsius);

    TProcedureStep Step() const { return FStep; }
    bool Started() const { return FStep != TProcedureStep::NotStarted; }
    bool Finished() const { return FStep == TProcedureStep::Finished; }
    bool Aborted() const { return FAborted; }
    bool Stopped() const { return FStopped; }
    bool Paused() const { return FPaused; }
    bool AwaitingAnswer() const { return FAwaiting; }
    // Why it stopped, naming the step (empty when not stopped).
    const TCalibrationMessage& StopReason() const { return FStopReason; }
    // The row of the plan under way, during Verification.
    std::size_t RowIndex() const { return FRow; }
    const TCalibrationSetup& Setup() const { return FSetup; }

    // What the operator is to do now, in one sentence.
    TCalibrationMessage Instruction() const;
    // The load the present step waits for, when it waits for one.
    std::optional<std::int64_t> ExpectedLoad() const;
    // How far the present reading is from stable.
    const TStabilityProgress& Progress() const { return FJudge.Progress(); }
    const std::optional<TReading>& LatestReading() const { return FJudge.Latest(); }
    // The settled value of the stability window, while stable.
    std::optional<std::int32_t> Settled() const { return FJudge.Settled(); }
    // Why a step that waits for a reading has taken none yet: an overload,
    // the judge's reason (not "S", the spread, too few readings for the
    // window at this rate), or nothing.
    std::optional<TCalibrationMessage> WaitReason() const;

    const TCalibrationRecord& Record() const { return FRecord; }

    // bChangePoint: the measurement the run waits for, or nothing.
    const std::optional<TBeforeRoundingDue>& BeforeRoundingDue() const { return FDue; }
    // E0, due at the start of the rows: kept in the record, and the rows
    // then taken. Refused (with the reason) when it is not due.
    std::optional<TCalibrationMessage> SetZeroBeforeRounding(const TChangePointResult& result, TCalTime now);
    // E of the row just taken (row: its index in Record().Rows): kept with
    // Ec = E − E0, the row judged on Ec, and the run goes on (the verdict
    // after the last row). Refused when that row is not due.
    std::optional<TCalibrationMessage> SetBeforeRounding(std::size_t row, const TChangePointResult& result,
                                                         TCalTime now);

    // A verification reading lies within this many grams of the row's load
    // or is refused: max(10 MPE, 1 % of Max). A stack of weights is not
    // taken half built.
    std::int64_t ApproachBand(std::int64_t load) const;

private:
    bool WaitsForReading() const;
    void Request(TCalibrationCommand command, std::int32_t value);
    void Stop(TCalibrationMessage reason);
    void EnterSettle(TProcedureStep step);
    void NextSetting();
    void StartRows(TCalTime now);
    void Consider(TCalTime at);
    std::optional<TGuardFinding> GuardFor(std::int32_t settled) const;
    bool IsCheck() const;
    bool WatchOverload(const TReading& reading, TCalTime received);
    void Take(std::int32_t settled, TCalTime at);
    void TakeEmptyCheck(std::int32_t settled, TCalTime at);
    void TakeRow(std::int32_t indication, TCalTime at, bool bOverload);
    void NextRow(TCalTime at);
    void Finish(TCalTime now);
    std::optional<TRepeatability> RepeatabilityOfRows() const;
    std::int64_t LiftBand(std::int64_t load) const;
    bool DueAt(const std::optional<std::size_t>& row, const TChangePointResult& result) const;
    void EndDue(TCalTime now);

    TCalibrationSetup FSetup;
    std::vector<TCommandRequest> FSettings;
    TCalibrationRecord FRecord;
    TStabilityJudge FJudge;

    TProcedureStep FStep = TProcedureStep::NotStarted;
    std::size_t FSetting = 0;
    std::size_t FRow = 0;
    std::optional<TCommandRequest> FRequest;  // ready to be taken
    TCommandRequest FSent;                    // taken, answer awaited
    bool FAwaiting = false;
    bool FStopped = false;
    bool FPaused = false;
    bool FAborted = false;
    TCalibrationMessage FStopReason;
    // A reading taken by itself needs the platform changed since the last
    // one: an unstable reading, or one more than 1 e away from it.
    std::optional<std::int32_t> FLastTaken;
    bool FMoved = true;
    std::optional<TGuardFinding> FGuard;
    bool FAnyway = false;  // the reading under way is taken on purpose
    // A repetition row has seen the load go off.
    bool FLifted = false;
    // Overloaded readings at a row since then, and whether one was taken
    // since the last reading that was not.
    std::optional<TCalTime> FOverloadSince;
    bool FOverloadTaken = false;
    // Where the run goes on after a row taken again.
    std::optional<std::size_t> FResume;
    std::optional<TBeforeRoundingDue> FDue;
};

}  // namespace scales
