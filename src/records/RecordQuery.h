// What a records window asks the store for: a filter, and one page of the
// records it lets through, newest first (by start time, then id).
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct TRecordFilter {
    QString SerialPrefix;                     // empty: every serial number
    std::optional<qint64> StartedFromMs;      // started at or after
    std::optional<qint64> StartedBeforeMs;    // started before
    std::optional<QString> Operator;          // exactly; none: any
    std::optional<QString> Station;
    std::optional<QString> Verdict;
    // Leaves out the records a correction supersedes: a corrected module
    // counts once.
    bool bWithoutSuperseded = false;
};

// A place in the list: a page after it goes on with the next older record.
struct TRecordKey {
    qint64 StartedMs = 0;
    QString Id;
};

struct TRecordPage {
    int Limit = 100;
    qint64 Offset = 0;                // rows skipped, when After is empty
    std::optional<TRecordKey> After;  // the last row of the page before
    // Listing rows leave out the JSON, and with it its hash check.
    bool bWithJson = false;
};
