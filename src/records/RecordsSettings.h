// Where a console's records go: its own file, and the shared database that
// iap.ini's [RECORDS] DATABASE= names.
#pragma once

#include <QByteArray>
#include <QString>

// DATABASE= of [RECORDS] (section and key matched without regard to case):
// a libpq connection string, such as "service=factory" or
// "host=db.line3 dbname=scales". Empty without the file, the section or the
// key, and for a file that cannot be read: the records stay on the station.
QString ReadRecordsDatabase(const QString& iniPath);
QString RecordsDatabaseFromText(const QByteArray& text);

// $XDG_DATA_HOME/quorvane-scales/records.sqlite (~/.local/share/... without
// it); empty when there is no home folder either.
QString DefaultRecordsPath();
