/*
 * Turns stored records into text for the records window: an integrity label, and the report HTML
 * rebuilt from the record's canonical JSON or, when that JSON cannot be parsed, the stored columns
 * with the reason.
 */
#include "RecordText.h"

#include "CalibrationTexts.h"
#include "LocalTime.h"
#include "Report.h"

#include <QCoreApplication>

QString IntegrityText(TRecordIntegrity integrity)
{
    switch (integrity) {
    case TRecordIntegrity::Intact:
        return QCoreApplication::translate("Records", "哈希校验通过");
    case TRecordIntegrity::Changed:
        return QCoreApplication::translate("Records", "记录已被改动");
    // Any other integrity state shows no label.
    default:
        return {};
    }
}

QString RecordText(const TFoundRecord& found)
{
    const TStoredRecord& r = found.Record;
    try {
        return TReport::Html(scales::TCalibrationRecord::FromJson(r.CanonicalJson.toStdString()),
                             found.Integrity == TRecordIntegrity::Changed);
    } catch (const scales::ECalibrationError& e) {
        // The stored columns still show when parsing throws; the text is HTML-escaped before it
        // goes inside the pre element.
        const QString text =
            QCoreApplication::translate("Records", "序列号：%1\n操作员：%2\n工位：%3\n开始：%4\n结束：%5\nSHA-256：%6\n")
                .arg(r.SerialNumber, r.Operator, r.Station, LocalTimeText(r.StartedMs), LocalTimeText(r.EndedMs), r.Sha256) +
            QCoreApplication::translate("Records", "记录内容无法读取：%1\n").arg(TCalibrationTexts::Translate(e.Message()));
        return QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped());
    }
}

QString ReportFileName(const TStoredRecord& record)
{
    return TReport::FileName(record.SerialNumber, record.StartedMs);
}
