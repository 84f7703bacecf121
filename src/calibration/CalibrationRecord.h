// One calibration and verification of one module, as it is kept: who, where,
// when, on which line, the settings applied, the zero and span calibration,
// every verification row and the verdict. Its canonical JSON and that
// text's SHA-256 let a record be checked later; FromJson reads it back.
#pragma once

#include "CalibrationCommand.h"
#include "CalibrationMessage.h"
#include "ChangePoint.h"
#include "ScaleRange.h"
#include "TestPlan.h"
#include "ToleranceTable.h"
#include "WeightSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scales {

enum class TVerdict { None, Pass, Fail };  // None: not reached (an incomplete record)
const char* VerdictName(TVerdict verdict);  // "none", "pass", "fail"
// The record's word, as the JSON and the records store keep it:
// "incomplete", "pass", "fail". ("none" is how records written before
// said "incomplete"; they still read.)
const char* VerdictKey(TVerdict verdict);

struct TUsbIdentity {
    std::int32_t VendorId = 0;   // 0 to 0xFFFF
    std::int32_t ProductId = 0;
    std::string Serial;
    bool operator==(const TUsbIdentity&) const = default;
};

// One setting frame sent and what came back.
struct TSettingApplied {
    TCalibrationCommand Command = TCalibrationCommand::SetDivision;
    std::int32_t Value = 0;
    TAckResult Result = TAckResult::NoAnswer;
    std::int64_t UtcMs = 0;
    bool operator==(const TSettingApplied&) const = default;
};

// Zero or span calibration: the stable reading before the command, the
// command's last answer, the stable reading after it and its check.
struct TCalibrationStep {
    std::int64_t Weight = 0;    // the test weight for span, 0 for zero
    std::int32_t Before = 0;
    std::int32_t After = 0;
    TAckResult Result = TAckResult::NoAnswer;
    std::int32_t Attempts = 0;  // commands sent
    std::int64_t UtcMs = 0;     // of the last answer
    bool bChecked = false;      // a reading after it was taken
    bool bPass = false;         // it settled within ±0.5 e of Weight
    // Before was refused by a guard, and the operator went on all the same.
    bool bTakenAnyway = false;
    bool operator==(const TCalibrationStep&) const = default;
};

// After span calibration the platform emptied: a zero taken with a load on
// shows here as a reading away from 0.
struct TEmptyCheck {
    bool bChecked = false;
    std::int32_t Indication = 0;  // grams, the settled reading
    bool bPass = false;           // within ±0.5 e
    std::int64_t UtcMs = 0;
    bool operator==(const TEmptyCheck&) const = default;
};

// The error before rounding of one row (the change-point method), in mg.
struct TBeforeRounding {
    std::int64_t AddedMg = 0;      // ΔL
    std::int64_t ErrorMg = 0;      // E = I + ½ e − ΔL − L
    std::int64_t CorrectedMg = 0;  // Ec = E − E0; the row's verdict is on it
    bool operator==(const TBeforeRounding&) const = default;
};

// The reference weights of a run, as its certificate names them.
struct TWeightSetUsed {
    std::string Id;
    TWeightClass Class = TWeightClass::M1;
    std::string Certificate;
    std::string DueDate;  // YYYY-MM-DD
    bool operator==(const TWeightSetUsed&) const = default;
};

struct TVerificationRow {
    TRowKind Kind = TRowKind::Up;
    std::int32_t Corner = 0;
    std::int64_t Load = 0;        // L, grams
    std::int32_t Indication = 0;  // I, grams
    std::int64_t Error = 0;       // E = I - L
    TMpe Mpe;
    bool bPass = false;
    std::int64_t CaptureUtcMs = 0;
    std::int64_t SpreadMilliE = 0;  // of the readings in the stability window
    std::int64_t StableMs = 0;      // how long the reading had been stable
    // The plan's row this captures; every capture is kept, so a row taken
    // again has several, all but the last marked repeated. -1: the row's
    // own position among Rows (records before rows could be taken again).
    std::int32_t PlanRow = -1;
    bool bRepeated = false;     // taken again later: no longer counts
    bool bTakenAnyway = false;  // far from the load, taken on purpose ("仍然记录")
    bool bOverload = false;     // "O" or above Max + 9 e: failed for that reason
    std::vector<TWeightPiece> Pieces;              // the weights on the platform; none kept: empty
    std::optional<TBeforeRounding> BeforeRounding;  // where the change-point method was used
    bool operator==(const TVerificationRow&) const = default;
};

// The repeatability rows together: their spread against the MPE at the load.
struct TRepeatability {
    std::int64_t Load = 0;
    std::int64_t Spread = 0;  // grams, largest minus smallest indication
    TMpe Mpe;
    bool bPass = false;
    bool operator==(const TRepeatability&) const = default;
};

class TCalibrationRecord {
public:
    // The format records are written in: 2, whose canonical JSON is RFC 8785
    // (JCS). A record of format 1, read back, keeps its own canonical form.
    static constexpr int FormatVersion = 2;
    static constexpr int FirstFormatVersion = 1;

    int Format = FormatVersion;

    std::string Id;  // random UUID
    std::string Serial;
    std::string Operator;
    std::string Station;
    std::string ConsoleVersion;
    std::int64_t StartUtcMs = 0;
    std::int64_t EndUtcMs = 0;
    std::string Port;
    std::optional<TUsbIdentity> Usb;

    TAccuracyClass Class = TAccuracyClass::III;
    TVerificationKind Kind = TVerificationKind::Initial;
    TScaleRange Range;
    std::int32_t Filter = 0;
    std::int32_t Protocol = 0;

    // The instrument as its data plate names it, and the test conditions.
    // Fields added after the first records: a record without them reads
    // with them empty, and its canonical text leaves them out.
    std::string Maker;
    std::string Model;  // the type
    std::optional<std::int32_t> StartDeciCelsius;  // typed, tenths of a degree
    std::optional<std::int32_t> EndDeciCelsius;
    std::optional<TWeightSetUsed> WeightSet;
    std::optional<TChangePointResult> ZeroBeforeRounding;  // E0

    std::vector<TSettingApplied> Settings;
    TCalibrationStep Zero;
    TCalibrationStep Span;
    TEmptyCheck EmptyAfterSpan;
    std::vector<TVerificationRow> Rows;
    std::optional<TRepeatability> Repeatability;

    TVerdict Verdict = TVerdict::None;
    // Read with the verdict "none", the word before "incomplete": written
    // back so, so that its text and digest stay as they were made.
    bool bOldIncompleteWord = false;
    bool bComplete = false;
    std::string Note;
    std::string Supersedes;  // id of the record this one corrects, or empty

    // The canonical form of Format (JCS from format 2). Throws
    // ECalibrationError when Check() finds a fault.
    std::string CanonicalJson() const;
    // SHA-256 of CanonicalJson(), lowercase hex.
    std::string Sha256() const;
    // Any JSON form of a record (canonical or not); every field present,
    // no unknown one, each checked as Check() does. Throws ECalibrationError.
    static TCalibrationRecord FromJson(std::string_view json);

    // The first fault of the fields: texts against their rules, ids, USB ids.
    std::optional<TCalibrationMessage> Check() const;
    // Each failed row that counts (not repeated), or the failed
    // repeatability, with load, error and MPE, or the overload.
    std::vector<TCalibrationMessage> Failures() const;
    // The plan row a row of Rows captures.
    std::size_t PlanRowOf(std::size_t i) const;

    // A kept record is never changed: a later note goes into a new record,
    // the same measurements under a new id, naming this one, in the format
    // written now.
    TCalibrationRecord Correction(std::string note) const;

    bool operator==(const TCalibrationRecord&) const = default;
};

}  // namespace scales
