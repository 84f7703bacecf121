// A record read back checked against itself: its JSON against the stored
// SHA-256, the signature against a key that may sign for it, the columns
// against the JSON. What a records window shows as a mark and a word.
#pragma once

#include "StoredRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Whether `publicKeyHex` may sign records for the row: the station's own key
// for its file; for the shared database, a key registered for the login that
// inserted the row and the station it names.
using TKeyTrust = std::function<bool(const TStoredRecord& record)>;

// The columns a record of this JSON has (id, supersedes, serial, operator,
// station, class, verdict, times), with the JSON and its SHA-256; none with
// the reason (translated) for a JSON that is not a record in its canonical
// form.
std::optional<TStoredRecord> ColumnsOfJson(const QByteArray& json, QString* problem = nullptr);

// The whole check of a row read with its JSON. `rowSha256`: the digest stored
// beside the columns (RowDigest).
TRecordCheck CheckRecord(const TStoredRecord& record, const QString& rowSha256, const TKeyTrust& trusted);
// The check of a listing row, without the JSON: the row digest only.
TRecordCheck CheckListed(const TStoredRecord& record, const QString& rowSha256);

// The check in short.
TRecordIntegrity IntegrityOf(const TRecordCheck& check);

// A mark and a word for a list: "✓" "已校验", "?" "未签名" (a record kept
// before signatures), "✗" "已被改动" (any part fails), "" "未校验" (nothing
// checked yet).
QString CheckMark(const TRecordCheck& check);
QString CheckWord(const TRecordCheck& check);
