/*
 * Writes UTF-8 lines to standard output or standard error, flushing after every write; PrintError
 * adds the program name and turns "\r\n" line ends into plain line feeds.
 */
#include "CliOutput.h"

#include <cstdio>

namespace {

void Write(std::FILE* f, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
    std::fflush(f);
}

}  // namespace

void PrintOut(const QString& line)
{
    Write(stdout, (line + QLatin1Char('\n')).toUtf8());
}

void PrintOutBytes(const QByteArray& bytes)
{
    Write(stdout, bytes);
}

void PrintErr(const QString& line)
{
    Write(stderr, (line + QLatin1Char('\n')).toUtf8());
}

void PrintError(const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    PrintErr(QStringLiteral("scales-cli: ") + text);
}
