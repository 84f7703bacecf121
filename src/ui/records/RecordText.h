// A stored record as the records window shows it: its columns, settings,
// zero and span steps and verification rows, read from its JSON.
#pragma once

#include "StoredRecord.h"

#include <QString>

// "记录已被改动" for a record whose JSON or columns no longer match the
// hash stored with them, "哈希校验通过" for an intact one.
QString IntegrityText(TRecordIntegrity integrity);
QString RecordText(const TFoundRecord& found);
