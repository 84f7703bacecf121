// A calibration record as the store keeps it: the columns a records window
// lists and filters on, and the canonical JSON that is the record itself.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct TStoredRecord {
    QString Id;              // a UUID, lower case, without braces
    QString Supersedes;      // the id of the record this one corrects; empty for none
    QString SerialNumber;    // the module's
    QString Operator;
    QString Station;
    QString AccuracyClass;   // "III" or "IIII"
    QString Verdict;         // "pass", "fail" or "incomplete"
    qint64 StartedMs = 0;    // UTC, milliseconds since the epoch
    qint64 EndedMs = 0;
    QByteArray CanonicalJson;  // UTF-8
    // Lower-case hex SHA-256 of CanonicalJson. The store computes it when
    // saving (a given one must agree) and gives back the stored one.
    QString Sha256;

    bool operator==(const TStoredRecord&) const = default;
};

// Whether a record read back is the one written: its JSON against its
// SHA-256, its columns against the digest stored beside them. Listing rows
// read without the JSON are only Unchecked or Changed.
enum class TRecordIntegrity { Intact, Changed, Unchecked };

struct TFoundRecord {
    TStoredRecord Record;
    TRecordIntegrity Integrity = TRecordIntegrity::Unchecked;
};

Q_DECLARE_METATYPE(TStoredRecord)
