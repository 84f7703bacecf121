/*
 * Checks stored records against their JSON. ColumnsOfJson derives the columns that a canonical
 * record implies. CheckRecord grades the digest, signature and columns as separate parts, and
 * IntegrityOf folds those parts into the single state that CheckMark and CheckWord display.
 * CheckListed looks at the row digest alone.
 */
#include "RecordCheck.h"

#include "CalibrationRecord.h"
#include "RecordColumns.h"
#include "TStationKey.h"

#include <QCoreApplication>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The verdict column: an early end keeps what was measured, but no verdict
// stands for it.
QString VerdictColumn(const scales::TCalibrationRecord& r)
{
    // An early end and a missing verdict both read as incomplete, whatever was measured.
    if (!r.bComplete || r.Verdict == scales::TVerdict::None)
        return QStringLiteral("incomplete");
    return r.Verdict == scales::TVerdict::Pass ? QStringLiteral("pass") : QStringLiteral("fail");
}

// The first column that is not what the JSON says, by its column name.
QString DifferingColumn(const TStoredRecord& row, const TStoredRecord& json)
{
    // The order is fixed, so the first mismatch reported is stable; the JSON, its hash and its
    // signature are left to the other checks.
    const std::pair<const char*, bool> columns[] = {
        {"id", row.Id == json.Id},
        {"supersedes", row.Supersedes == json.Supersedes},
        {"serial_number", row.SerialNumber == json.SerialNumber},
        {"operator", row.Operator == json.Operator},
        {"station", row.Station == json.Station},
        {"accuracy_class", row.AccuracyClass == json.AccuracyClass},
        {"verdict", row.Verdict == json.Verdict},
        {"started_ms", row.StartedMs == json.StartedMs},
        {"ended_ms", row.EndedMs == json.EndedMs},
    };
    for (const auto& [name, bSame] : columns)
        if (!bSame)
            return QString::fromLatin1(name);
    return {};
}

}  // namespace

std::optional<TStoredRecord> ColumnsOfJson(const QByteArray& json, QString* problem)
{
    const std::string text = json.toStdString();
    scales::TCalibrationRecord r;
    try {
        // An ECalibrationError becomes the problem text; other exceptions are not caught here.
        r = scales::TCalibrationRecord::FromJson(text);
        // Another text of the same record would sign and hash differently
        // from what any other tool recomputes.
        if (r.CanonicalJson() != text) {
            if (problem)
                *problem = QCoreApplication::translate("Records", "记录的 JSON 不是规范形式");
            return std::nullopt;
        }
    } catch (const scales::ECalibrationError& e) {
        if (problem)
            *problem = QCoreApplication::translate("Records", "记录的 JSON 不是有效的校准记录：%1").arg(Q(e.Message().Text()));
        return std::nullopt;
    }
    TStoredRecord c;
    c.Id = Q(r.Id);
    c.Supersedes = Q(r.Supersedes);
    c.SerialNumber = Q(r.Serial);
    c.Operator = Q(r.Operator);
    c.Station = Q(r.Station);
    c.AccuracyClass = QLatin1String(scales::ClassName(r.Class));
    c.Verdict = VerdictColumn(r);
    c.StartedMs = r.StartUtcMs;
    c.EndedMs = r.EndUtcMs;
    // The given bytes are kept and hashed as they are; the canonical check above makes them equal
    // to what the record itself writes.
    c.CanonicalJson = json;
    c.Sha256 = Sha256Hex(json);
    return c;
}

TRecordCheck CheckListed(const TStoredRecord& record, const QString& rowSha256)
{
    TRecordCheck check;
    // Only the row digest is compared; Signature and Columns keep whatever a default TRecordCheck
    // holds.
    if (RowDigest(record) != rowSha256) {
        check.Digest = TCheckPart::Fails;
        check.Problem = QCoreApplication::translate("Records", "记录的列与其摘要不符");
    }
    return check;
}

TRecordCheck CheckRecord(const TStoredRecord& record, const QString& rowSha256, const TKeyTrust& trusted)
{
    TRecordCheck check;
    // Marks the part failed but keeps the first problem found, so a digest reason outranks a
    // signature reason, which outranks a columns reason.
    const auto fail = [&check](TCheckPart& part, const QString& why) {
        part = TCheckPart::Fails;
        if (check.Problem.isEmpty())
            check.Problem = why;
    };

    check.Digest = TCheckPart::Holds;
    // The JSON's hash is compared before the row digest, so a mismatch in the hash hides any
    // mismatch in the row digest.
    if (Sha256Hex(record.CanonicalJson) != record.Sha256)
        fail(check.Digest, QCoreApplication::translate("Records", "记录的 SHA-256 与其 JSON 不符"));
    else if (RowDigest(record) != rowSha256)
        fail(check.Digest, QCoreApplication::translate("Records", "记录的列与其摘要不符"));

    // Both fields empty means the record was never signed; if only one is present, the
    // verification below decides.
    if (record.Signature.isEmpty() && record.PublicKey.isEmpty()) {
        check.Signature = TCheckPart::Missing;
    } else if (!TStationKey::Verify(record.PublicKey, record.CanonicalJson, record.Signature)) {
        fail(check.Signature, QCoreApplication::translate("Records", "记录的签名无效"));
    } else if (!trusted || !trusted(record)) {
        fail(check.Signature, QCoreApplication::translate("Records", "记录的签名密钥未登记给该工位"));
    } else {
        check.Signature = TCheckPart::Holds;
    }

    QString why;
    // Deriving the columns again from the JSON catches a row edited apart from its JSON, and JSON
    // that is not canonical.
    const std::optional<TStoredRecord> columns = ColumnsOfJson(record.CanonicalJson, &why);
    if (!columns) {
        fail(check.Columns, why);
    } else if (const QString column = DifferingColumn(record, *columns); !column.isEmpty()) {
        fail(check.Columns, QCoreApplication::translate("Records", "记录的列“%1”与其 JSON 不符").arg(column));
    } else {
        check.Columns = TCheckPart::Holds;
    }
    return check;
}

TRecordIntegrity IntegrityOf(const TRecordCheck& check)
{
    const TCheckPart parts[] = {check.Digest, check.Signature, check.Columns};
    bool bAll = true;
    // Any failing part returns Changed at once; Holds, Missing, Holds gives Unchecked, and three
    // Holds gives Intact.
    for (const TCheckPart p : parts) {
        if (p == TCheckPart::Fails)
            return TRecordIntegrity::Changed;
        bAll = bAll && p == TCheckPart::Holds;
    }
    return bAll ? TRecordIntegrity::Intact : TRecordIntegrity::Unchecked;
}

QString CheckMark(const TRecordCheck& check)
{
    switch (IntegrityOf(check)) {
    case TRecordIntegrity::Intact: return QStringLiteral("\u2713");
    case TRecordIntegrity::Changed: return QStringLiteral("\u2717");
    case TRecordIntegrity::Unchecked: break;
    }
    // An unchecked record shows "?" only when it is unsigned; other unchecked states show nothing.
    return check.Signature == TCheckPart::Missing ? QStringLiteral("?") : QString();
}

QString CheckWord(const TRecordCheck& check)
{
    switch (IntegrityOf(check)) {
    case TRecordIntegrity::Intact: return QCoreApplication::translate("Records", "已校验");
    case TRecordIntegrity::Changed: return QCoreApplication::translate("Records", "已被改动");
    case TRecordIntegrity::Unchecked: break;
    }
    // Unchecked records split the same way as in CheckMark: unsigned, or otherwise not verified.
    return check.Signature == TCheckPart::Missing ? QCoreApplication::translate("Records", "未签名") : QCoreApplication::translate("Records", "未校验");
}
