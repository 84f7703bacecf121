// Records for the tests and the benchmark: fields of the caller's choosing,
// a JSON of the calibration record's shape holding them and a note.
#pragma once

#include "StoredRecord.h"

#include <QString>

// Serial number "<prefix>-<i, four digits>", operator and station from the
// prefix, started i seconds after a fixed time.
TStoredRecord SampleRecord(const QString& prefix, int i);

// A record with these fields; the note stands inside its JSON only.
TStoredRecord RecordWith(const QString& serial, const QString& person, const QString& station, const QString& note,
                         qint64 startedMs);

// The JSON a record of these fields carries: a calibration record's
// canonical JSON when its texts pass the record's rules, else a JSON of
// the fields (for the store's own tests of hostile texts).
QByteArray SampleJson(const TStoredRecord& record, const QString& note);
