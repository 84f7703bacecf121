// A stored record as the records window shows it: the report's own page,
// read from its JSON; when the JSON cannot be read, its columns and why.
#pragma once

#include "StoredRecord.h"

#include <QString>

// "记录已被改动" for a record whose JSON or columns no longer match the
// hash stored with them, "哈希校验通过" for an intact one.
QString IntegrityText(TRecordIntegrity integrity);
// HTML for a QTextBrowser.
QString RecordText(const TFoundRecord& found);
// The report's default file name, TReport::FileName of the record.
QString ReportFileName(const TStoredRecord& record);
