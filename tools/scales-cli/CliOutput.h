// Standard output and standard error as UTF-8 lines, flushed at once so
// that a pipe sees each reading as it comes.
#pragma once

#include <QByteArray>
#include <QString>

void PrintOut(const QString& line);  // a line feed is added
void PrintOutBytes(const QByteArray& bytes);  // as they are
void PrintErr(const QString& line);
// "scales-cli: <message>", its line breaks (\r\n included) as lines.
void PrintError(const QString& message);
