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
    // The Ed25519 signature of CanonicalJson (128 hex digits) and the public
    // key that made it (64); empty for a record kept before signatures. The
    // station's store signs what it saves.
    QString Signature;
    QString PublicKey;
    // Set by the shared database from the login and its clock; empty and 0
    // in a station's file.
    QString InsertedBy;
    qint64 ReceivedMs = 0;

    bool operator==(const TStoredRecord&) const = default;
};

// Whether a record read back is the one written, in short: Intact only when
// every part of its TRecordCheck holds (a record without a signature is
// Unchecked, never Intact). Listing rows read without the JSON are only
// Unchecked or Changed.
enum class TRecordIntegrity { Intact, Changed, Unchecked };

// One part of a record's check.
enum class TCheckPart {
    NotChecked,  // not looked at (a listing row has no JSON)
    Holds,
    Missing,     // nothing to check: a record kept before signatures
    Fails,
};

// A record's check, part by part, and the first failure's reason.
struct TRecordCheck {
    TCheckPart Digest = TCheckPart::NotChecked;     // the JSON against its SHA-256, the row digest
    TCheckPart Signature = TCheckPart::NotChecked;  // by a key that may sign for the record
    TCheckPart Columns = TCheckPart::NotChecked;    // a record, canonical, its columns those of the JSON
    QString Problem;                                // translated; empty while nothing fails

    bool operator==(const TRecordCheck&) const = default;
};

struct TFoundRecord {
    TStoredRecord Record;
    TRecordIntegrity Integrity = TRecordIntegrity::Unchecked;
    TRecordCheck Check;
    // The id of a record that corrects this one (names it in supersedes);
    // empty while none does.
    QString SupersededBy;
};

Q_DECLARE_METATYPE(TStoredRecord)
