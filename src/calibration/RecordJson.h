// What the record's JSON writer (RecordJson.cpp) and reader
// (RecordJsonReader.cpp) share.
#pragma once

#include "CalibrationMessage.h"
#include "JsonValue.h"

#include <string>
#include <vector>

namespace scales {

// Throws the record's ECalibrationError for a text of its context.
[[noreturn]] void RefuseRecord(const char* source, std::vector<TCalibrationMessage> args = {});

// The canonical text of a record of `format`: its first form for format 1,
// RFC 8785 from format 2.
std::string RecordCanonicalText(const TJsonValue& v, int format);

}  // namespace scales
