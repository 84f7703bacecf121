/*
 * Turns stored records into CSV bytes: a fixed header, then for each record one line per
 * verification row, each line the record's columns followed by that row's. WriteRecordsCsv pages
 * through the store by start time and id and writes each page as it arrives. A write that takes
 * fewer bytes than given is thrown as ERecordStoreError carrying the device's error text.
 */
#include "RecordCsv.h"

#include "CalibrationRecord.h"
#include "CsvField.h"
#include "ERecordStoreError.h"
#include "LocalTime.h"
#include "TRecordTableModel.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>

#include <limits>

namespace {

// Fields are joined by commas, each escaped by CsvField, and the line ends with a bare LF.
QByteArray Line(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        line += CsvField(fields[i]);
    }
    line += '\n';
    return line;
}

// The words are fixed literals, not passed through translation; any value other than the two named
// is written as unchecked.
QString Integrity(TRecordIntegrity integrity)
{
    switch (integrity) {
    case TRecordIntegrity::Intact:
        return QStringLiteral("intact");
    case TRecordIntegrity::Changed:
        return QStringLiteral("changed");
    default:
        return QStringLiteral("unchecked");
    }
}

}  // namespace

QByteArray RecordCsvHeader()
{
    // Twenty columns: thirteen record columns, then the seven row columns that RecordCsvLines
    // appends after them.
    return "record_id,started,serial,operator,station,class,verdict,integrity,check,check_problem,"
           "supersedes,superseded_by,note,"
           "row_kind,corner,load_g,indication_g,error_g,mpe_mg,row_pass\n";
}

QByteArray CsvField(const QString& text)
{
    std::string out;
    // The QString's UTF-16 units go to AppendCsvField as they stand; the std::string it fills
    // becomes the returned bytes unchanged.
    scales::AppendCsvField(out, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    return QByteArray::fromStdString(out);
}

QByteArray RecordCsvLines(const TFoundRecord& found)
{
    const TStoredRecord& r = found.Record;
    std::vector<scales::TVerificationRow> rows;
    QString note;
    // Only rows and note come from the JSON; the other columns come from the stored columns, so a
    // record whose JSON fails to parse still gets its line.
    try {
        scales::TCalibrationRecord record = scales::TCalibrationRecord::FromJson(r.CanonicalJson.toStdString());
        rows = std::move(record.Rows);
        note = QString::fromStdString(record.Note);
    } catch (const std::exception&) {
        // The columns still say which record it is; its rows are unreadable.
    }
    const QStringList head{r.Id,           LocalTimeText(r.StartedMs), r.SerialNumber,        r.Operator,
                           r.Station,      r.AccuracyClass,            r.Verdict,             Integrity(found.Integrity),
                           CheckText(found.Check), found.Check.Problem, r.Supersedes,         found.SupersededBy,
                           note};
    // Seven empty fields stand for the row columns, keeping twenty fields on the line.
    if (rows.empty())
        return Line(head + QStringList{QString(), QString(), QString(), QString(), QString(), QString(), QString()});
    QByteArray lines;
    // Each row repeats the thirteen record columns; mpe_mg is the MPE in milligrams and row_pass
    // is 1 or 0.
    for (const scales::TVerificationRow& row : rows)
        lines += Line(head + QStringList{QString::fromLatin1(scales::RowKindName(row.Kind)), QString::number(row.Corner),
                                         QString::number(row.Load), QString::number(row.Indication),
                                         QString::number(row.Error), QString::number(row.Mpe.Milligrams()),
                                         row.bPass ? QStringLiteral("1") : QStringLiteral("0")});
    return lines;
}

qint64 WriteRecordsCsv(IRecordStore& store, const TRecordFilter& filter, QIODevice& out)
{
    const auto write = [&out](const QByteArray& bytes) {
        if (out.write(bytes) != bytes.size())
            throw ERecordStoreError(
                QCoreApplication::translate("Records", "无法写入文件：%1").arg(out.errorString()));
    };
    write(RecordCsvHeader());
    qint64 written = 0;
    TRecordPage page;
    // Pages carry the JSON because RecordCsvLines reads the rows and note from it.
    page.Limit = 500;
    page.bWithJson = true;
    for (;;) {
        const QList<TFoundRecord> found = store.Find(filter, page);
        for (const TFoundRecord& f : found)
            write(RecordCsvLines(f));
        written += found.size();
        // A page shorter than the limit is the last. With exactly 500 matching records, a second
        // Find returns an empty page and the loop ends, having written 500.
        if (found.size() < page.Limit)
            return written;
        // The next page starts after the last record's start time and id.
        page.After = TRecordKey{found.last().Record.StartedMs, found.last().Record.Id};
    }
}
