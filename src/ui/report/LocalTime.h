// The one form of a time the operator reads, in the report, the records
// window and the CSV export: local time with its offset from UTC, so that a
// record taken at night in Shanghai shows one date wherever it is read.
#pragma once

#include <QString>
#include <QtGlobal>

// "2026-12-18 02:41:05 +08:00" (milliseconds since the epoch, UTC).
QString LocalTimeText(qint64 ms);
