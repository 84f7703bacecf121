// A run's record in the station's records as its note stands: the record
// itself at the verdict, and after a later note one correction that names
// the record kept before, which stays as it was. A record whose store failed
// waits and goes with the next Keep(); nothing is dropped unasked.
#pragma once

#include "CalibrationRecord.h"

#include <functional>
#include <optional>
#include <string>

namespace scales {

class TRecordKeeper {
public:
    // Puts one record into the station's records: an empty text when they
    // hold it, else why not, as the operator reads it.
    using TStore = std::function<std::string(const TCalibrationRecord& record)>;

    // Without a store no records are kept: Keep() does nothing.
    TRecordKeeper() = default;
    explicit TRecordKeeper(TStore store) : FStore(std::move(store)) {}

    bool KeepsRecords() const { return static_cast<bool>(FStore); }

    // Keeps finished (the run's record, its note as it now stands) once:
    // nothing when the records hold it with that note already. Returns
    // Failure().
    const std::string& Keep(const TCalibrationRecord& finished);

    // A record is not in the records yet: the last store failed.
    bool Waiting() const { return FWaiting.has_value(); }
    // Why, when Waiting(); empty otherwise.
    const std::string& Failure() const { return FFailure; }
    // The latest record the records hold for this run.
    const std::optional<TCalibrationRecord>& Kept() const { return FKept; }

    // The record a report or a file shows: the one waiting, else the one
    // kept, else (no records kept) finished itself.
    const TCalibrationRecord& Shown(const TCalibrationRecord& finished) const;

    // A new run: the last one's records are forgotten.
    void Clear();

private:
    TStore FStore;
    std::optional<TCalibrationRecord> FKept;
    std::optional<TCalibrationRecord> FWaiting;
    std::string FFailure;
};

}  // namespace scales
