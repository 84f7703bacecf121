// Records read straight from the pages of a station file that SQLite no
// longer opens (cut short, garbage over its header or part of its tree), so
// that what can still be read reaches the shared database. Every table leaf
// page still whole (in the file or its write-ahead log) gives its rows; a
// row counts only when it holds a record's canonical JSON, which vouches
// for itself, and a signature of it by the key given.
#pragma once

#include "StoredRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The signed records of the SQLite file `path` (and `path`-wal) whose
// signature `publicKeyHex` made, each once, with their columns as the JSON
// has them. Reads at most MaxSalvageBytes of each file.
QList<TStoredRecord> SalvageRecords(const QString& path, const QString& publicKeyHex);

// The same from the bytes of a database file and its log (either may be
// empty or damaged anywhere).
QList<TStoredRecord> SalvageRecords(const QByteArray& database, const QByteArray& wal, const QString& publicKeyHex);

constexpr qint64 MaxSalvageBytes = qint64(1) << 30;
