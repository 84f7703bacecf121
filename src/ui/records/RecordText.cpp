/*
 * Builds the plain-text detail of one stored record: lines of its columns, a correction line when
 * it corrects another, then, read from the canonical JSON, its note, settings, zero and span steps
 * and verification rows. JSON that cannot be read ends the text after the columns with the parse
 * error's message.
 */
#include "RecordText.h"

#include "CalibrationRecord.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("Records", text);
}

QString Local(qint64 ms)
{
    // The machine's local time to the second, from milliseconds since the Unix epoch.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Step(const char* title, const scales::TCalibrationStep& s)
{
    // Seven fields in order: translated title, weight in grams, before, after, acknowledgement
    // key, attempts, then one of three words; an unchecked step never shows a pass or fail word.
    return QCoreApplication::translate("Records", "%1：砝码 %2 g，前 %3，后 %4，应答 %5，次数 %6，%7\n")
        .arg(Tr(title))
        .arg(s.Weight)
        .arg(s.Before)
        .arg(s.After)
        .arg(QString::fromLatin1(scales::AckKey(s.Result)))
        .arg(s.Attempts)
        .arg(!s.bChecked ? QCoreApplication::translate("Records", "未检查") : s.bPass ? QCoreApplication::translate("Records", "通过") : QCoreApplication::translate("Records", "未通过"));
}

}  // namespace

QString IntegrityText(TRecordIntegrity integrity)
{
    switch (integrity) {
    case TRecordIntegrity::Intact:
        return QCoreApplication::translate("Records", "哈希校验通过");
    case TRecordIntegrity::Changed:
        return QCoreApplication::translate("Records", "记录已被改动");
    default:
        // Every other value yields an empty string.
        return {};
    }
}

QString RecordText(const TFoundRecord& found)
{
    const TStoredRecord& r = found.Record;
    QString text = QCoreApplication::translate("Records", "序列号：%1\n操作员：%2\n工位：%3\n开始：%4\n结束：%5\nSHA-256：%6\n")
                       .arg(r.SerialNumber, r.Operator, r.Station, Local(r.StartedMs), Local(r.EndedMs), r.Sha256);
    if (!r.Supersedes.isEmpty())
        text += QCoreApplication::translate("Records", "更正记录：%1\n").arg(r.Supersedes);
    scales::TCalibrationRecord record;
    try {
        // FromJson throws on unreadable JSON; the exception's message then takes the place of
        // everything below.
        record = scales::TCalibrationRecord::FromJson(r.CanonicalJson.toStdString());
    } catch (const std::exception& e) {
        return text + QCoreApplication::translate("Records", "记录内容无法读取：%1\n").arg(QString::fromUtf8(e.what()));
    }
    if (!record.Note.empty())
        text += QCoreApplication::translate("Records", "备注：%1\n").arg(QString::fromStdString(record.Note));
    text += QCoreApplication::translate("Records", "\n设置：\n");
    // One line per applied setting: command key, value and the key of its acknowledgement result.
    for (const scales::TSettingApplied& s : record.Settings)
        text += QStringLiteral("  %1 = %2  %3\n")
                    .arg(QString::fromLatin1(scales::CommandKey(s.Command)))
                    .arg(s.Value)
                    .arg(QString::fromLatin1(scales::AckKey(s.Result)));
    // QT_TRANSLATE_NOOP only marks the titles for extraction; Step translates them at run time
    // through Tr.
    text += u'\n' + Step(QT_TRANSLATE_NOOP("Records", "零点标定"), record.Zero)
            + Step(QT_TRANSLATE_NOOP("Records", "满量程标定"), record.Span);
    text += QCoreApplication::translate("Records", "\n检定：类型、角、载荷 g、示值 g、误差 g、MPE mg、结果\n");
    // Columns follow the heading above: kind, corner, load, indication, error, MPE in milligrams,
    // pass or fail.
    for (const scales::TVerificationRow& row : record.Rows)
        text += QStringLiteral("  %1  %2  %3  %4  %5  %6  %7\n")
                    .arg(QString::fromLatin1(scales::RowKindName(row.Kind)))
                    .arg(row.Corner)
                    .arg(row.Load)
                    .arg(row.Indication)
                    .arg(row.Error)
                    .arg(row.Mpe.Milligrams())
                    .arg(row.bPass ? QCoreApplication::translate("Records", "合格") : QCoreApplication::translate("Records", "不合格"));
    return text;
}
