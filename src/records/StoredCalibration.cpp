/*
 * Turns a calibration record into the store's row fields (its canonical JSON, id, correction link,
 * names, class, verdict and times) and saves it through any IRecordStore. SaveCalibrationRecord
 * reports the outcome as text for the operator: empty when saved, otherwise the reason.
 */
#include "StoredCalibration.h"

#include "ERecordStoreError.h"

#include <QCoreApplication>

#include <exception>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString VerdictColumn(const scales::TCalibrationRecord& record)
{
    // An early end keeps what was measured, but no verdict stands for it.
    if (!record.bComplete || record.Verdict == scales::TVerdict::None)
        return QStringLiteral("incomplete");
    // A complete record with any verdict other than Pass is stored as "fail".
    return record.Verdict == scales::TVerdict::Pass ? QStringLiteral("pass") : QStringLiteral("fail");
}

}  // namespace

TStoredRecord ToStoredRecord(const scales::TCalibrationRecord& record)
{
    TStoredRecord r;
    r.CanonicalJson = QByteArray::fromStdString(record.CanonicalJson());
    r.Id = Q(record.Id);
    r.Supersedes = Q(record.Supersedes);
    r.SerialNumber = Q(record.Serial);
    r.Operator = Q(record.Operator);
    r.Station = Q(record.Station);
    // Any class other than III is stored as "IIII".
    r.AccuracyClass = record.Class == scales::TAccuracyClass::III ? QStringLiteral("III") : QStringLiteral("IIII");
    r.Verdict = VerdictColumn(record);
    r.StartedMs = record.StartUtcMs;
    r.EndedMs = record.EndUtcMs;
    return r;
}

// The store's own error is already an operator message and is returned as is. Other std::exception
// types are wrapped in the same "not saved" text. Exceptions of any other type pass through to the
// caller.
QString SaveCalibrationRecord(IRecordStore& store, const scales::TCalibrationRecord& record)
{
    try {
        store.Save(ToStoredRecord(record));
        return {};
    } catch (const ERecordStoreError& e) {
        return e.Message();
    } catch (const scales::ECalibrationError& e) {
        // A record that fails its own check, in the operator's language.
        const std::string text = e.Message().Format([](const char* context, const char* source) {
            return QCoreApplication::translate(context, source).toStdString();
        });
        return QCoreApplication::translate("Records", "记录未保存：%1").arg(QString::fromStdString(text));
    } catch (const std::exception& e) {
        return QCoreApplication::translate("Records", "记录未保存：%1").arg(QString::fromUtf8(e.what()));
    }
}
