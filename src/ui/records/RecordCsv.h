// The records window's export: the records a filter lets through, one line
// a verification row (a record without rows, or whose JSON cannot be read,
// one line with the row fields empty, so that none is left out).
//
// UTF-8, a header line; the start in local time with its UTC offset
// (LocalTimeText); the record's check as the list shows it and why it
// fails, the record it corrects and the one correcting it (a module counts
// once: the lines whose superseded_by is empty), its note; a field holding a comma, a quote, a CR or LF or
// another control character is quoted, quotes doubled, CR and LF inside the
// quotes written as \r and \n so that every line is one row.
#pragma once

#include "IRecordStore.h"

#include <QByteArray>
#include <QString>

class QIODevice;

QByteArray RecordCsvHeader();
// One field as it stands in the file.
QByteArray CsvField(const QString& text);
// The lines of one record read with its JSON.
QByteArray RecordCsvLines(const TFoundRecord& found);

// Writes every record of the filter, a page at a time. Throws
// ERecordStoreError when the store or the file fails; returns the number of
// records written.
qint64 WriteRecordsCsv(IRecordStore& store, const TRecordFilter& filter, QIODevice& out);
