/*
 * Builds sample records for the tests: RecordWith fills a record's columns, SampleJson turns those
 * columns and a note into a calibration record's canonical JSON, and the record's SHA-256 is then
 * taken over exactly those bytes. SampleRecord derives all the columns from a prefix and an index.
 * When the calibration record rejects the texts, SampleJson falls back to a compact JSON of the
 * columns, so the store tests can still store any bytes.
 */
#include "RecordSamples.h"

#include "CalibrationRecord.h"
#include "RecordColumns.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qint64 FirstStartMs = 1797400000000;  // December 2026

}  // namespace

QByteArray SampleJson(const TStoredRecord& r, const QString& note)
{
    scales::TCalibrationRecord c;
    c.Id = r.Id.toStdString();
    c.Supersedes = r.Supersedes.toStdString();
    c.Serial = r.SerialNumber.toStdString();
    c.Operator = r.Operator.toStdString();
    c.Station = r.Station.toStdString();
    c.Note = note.toStdString();
    // The console version, port and range are fixed, so two samples' JSON differ only in the
    // copied columns and the note.
    c.ConsoleVersion = "test";
    c.Port = "/dev/ttyUSB0";
    c.StartUtcMs = r.StartedMs;
    c.EndUtcMs = r.EndedMs;
    c.Range = scales::TScaleRange::Single(5, 15000);
    // Any class other than "IIII" becomes III. Verdicts other than "pass" and "fail" become None,
    // and only "incomplete" clears bComplete: "incomplete" gives bComplete false with Verdict
    // None.
    c.Class = r.AccuracyClass == QLatin1String("IIII") ? scales::TAccuracyClass::IIII : scales::TAccuracyClass::III;
    c.bComplete = r.Verdict != QLatin1String("incomplete");
    c.Verdict = r.Verdict == QLatin1String("pass")   ? scales::TVerdict::Pass
                : r.Verdict == QLatin1String("fail") ? scales::TVerdict::Fail
                                                     : scales::TVerdict::None;
    try {
        return QByteArray::fromStdString(c.CanonicalJson());
    } catch (const scales::ECalibrationError&) {
        // Texts no record takes: a JSON of the record's columns, for the
        // store's own tests, which keep whatever bytes they are given.
    }
    const QJsonObject o{{QStringLiteral("id"), r.Id},
                        {QStringLiteral("serial_number"), r.SerialNumber},
                        {QStringLiteral("operator"), r.Operator},
                        {QStringLiteral("station"), r.Station},
                        {QStringLiteral("class"), r.AccuracyClass},
                        {QStringLiteral("verdict"), r.Verdict},
                        {QStringLiteral("started_ms"), r.StartedMs},
                        {QStringLiteral("note"), note}};
    // QJsonObject keeps its keys sorted, so the fallback's key order is not the order written
    // above.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

TStoredRecord RecordWith(const QString& serial, const QString& person, const QString& station, const QString& note,
                         qint64 startedMs)
{
    TStoredRecord r;
    r.Id = NewRecordId();
    r.SerialNumber = serial;
    r.Operator = person;
    r.Station = station;
    r.AccuracyClass = QStringLiteral("III");
    r.Verdict = QStringLiteral("pass");
    r.StartedMs = startedMs;
    // Each sample lasts 95 s: a start of 1000 gives an end of 96000.
    r.EndedMs = startedMs + 95000;
    // The digest must come after the JSON; any later change to CanonicalJson leaves Sha256 stale
    // until it is worked out again.
    r.CanonicalJson = SampleJson(r, note);
    r.Sha256 = Sha256Hex(r.CanonicalJson);
    return r;
}

TStoredRecord SampleRecord(const QString& prefix, int i)
{
    // Prefix "W" and i 7 give serial "W-0007", station "W" and a start 7000 ms after FirstStartMs.
    // An index of five digits is not cut to four.
    return RecordWith(QStringLiteral("%1-%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("操作员 %1").arg(prefix), prefix, QStringLiteral("样本 %1").arg(i),
                      FirstStartMs + qint64(i) * 1000);
}
