/*
 * Stores at most one record per run and holds at most one waiting: the first Keep() stores the
 * finished record, a later changed note stores a correction of the kept one, and a failed store
 * leaves it waiting for the next call.
 */
#include "RecordKeeper.h"

namespace scales {

const std::string& TRecordKeeper::Keep(const TCalibrationRecord& finished)
{
    if (!FStore)
        return FFailure;
    const std::string& note = finished.Note;
    // A waiting correction whose note is back to the kept one's is dropped, and a record never
    // stored just takes the new note.
    if (FWaiting && FKept && FKept->Note == note)
        FWaiting.reset();  // the note is back to the kept one's
    else if (FWaiting)
        FWaiting->Note = note;  // never stored: it may still change
    else if (!FKept)
        FWaiting = finished;
    else if (FKept->Note != note)
        FWaiting = FKept->Correction(note);
    FFailure.clear();
    if (FWaiting) {
        FFailure = FStore(*FWaiting);
        if (FFailure.empty()) {
            FKept = std::move(FWaiting);
            FWaiting.reset();
        }
    }
    return FFailure;
}

const TCalibrationRecord& TRecordKeeper::Shown(const TCalibrationRecord& finished) const
{
    if (FWaiting)
        return *FWaiting;
    if (FKept)
        return *FKept;
    return finished;
}

void TRecordKeeper::Clear()
{
    FKept.reset();
    FWaiting.reset();
    FFailure.clear();
}

}  // namespace scales
