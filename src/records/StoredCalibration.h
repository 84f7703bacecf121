// A calibration record as the store keeps it, and the one step that keeps
// a finished (or abandoned) calibration's record.
#pragma once

#include "CalibrationRecord.h"
#include "IRecordStore.h"
#include "StoredRecord.h"

#include <QString>

// The store's form of a record: its columns and its canonical JSON, made
// once; the store computes the SHA-256 of that text as it saves. Throws
// scales::ECalibrationError when the record does not pass its own check.
TStoredRecord ToStoredRecord(const scales::TCalibrationRecord& record);

// Saves the record; empty when it is on disk, else what the operator reads
// (a read-only file, a full disk, a record that fails its check). Nothing is
// lost on failure: the caller keeps its result and may save again.
QString SaveCalibrationRecord(IRecordStore& store, const scales::TCalibrationRecord& record);
