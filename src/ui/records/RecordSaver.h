// The one call a finished (or abandoned) calibration makes to keep its
// record: the record's columns and canonical JSON into the store.
#pragma once

#include "CalibrationRecord.h"
#include "IRecordStore.h"
#include "StoredRecord.h"

#include <QString>

// The store's form of a record. Throws scales::ECalibrationError when the
// record does not pass its own check.
TStoredRecord ToStoredRecord(const scales::TCalibrationRecord& record);

// Saves the record; empty when it is on disk, else what the operator reads
// (a read-only file, a full disk, a record that fails its check). Nothing is
// lost on failure: the caller keeps its result and may save again.
QString SaveCalibrationRecord(IRecordStore& store, const scales::TCalibrationRecord& record);
