// How a record's fields become columns and back, the same for every back end:
// the hashes, the text escape and the checks a record must pass to be saved.
#pragma once

#include "StoredRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Lower-case hex SHA-256.
QString Sha256Hex(const QByteArray& bytes);

// The digest stored beside the columns, over every field but the JSON
// (which its own SHA-256 stands for): a column changed behind the store's
// back no longer matches it.
QString RowDigest(const TStoredRecord& record);

// PostgreSQL's text takes no NUL, so text columns hold a NUL as "\0" and a
// backslash doubled; every other character is itself. The escape keeps
// prefixes and exact matches: filters escape their values the same way.
QString EscapeColumnText(const QString& text);
QString UnescapeColumnText(const QString& column);

// The least text above every text that starts with `prefix`, in code point
// order (the byte order of UTF-8, which both back ends compare by); none when
// there is no such text.
std::optional<QString> PrefixUpperBound(const QString& prefix);

// Why the record cannot be saved (translated), or empty: its id, the id it
// supersedes, its class, its verdict and a given SHA-256.
QString RecordProblem(const TStoredRecord& record);

// A new record id: a random UUID in the form the store takes.
QString NewRecordId();

// `id` is a UUID in that form.
bool IsRecordId(const QString& id);
