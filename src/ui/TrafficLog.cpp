#include "TrafficLog.h"

#include "TrafficRendering.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <string>
#include <vector>

namespace {

// What the log shows of a line: a NUL ends it.
QLatin1String ShownPart(const std::string& line)
{
    const auto nul = line.find('\0');
    return QLatin1String(line.data(), static_cast<qsizetype>(nul == std::string::npos ? line.size() : nul));
}

}  // namespace

TTrafficLog::TTrafficLog(QPlainTextEdit* view) : FView(view) {}

// One insertion per chunk: appending line by line costs about ten times the
// CPU at full line rate.
void TTrafficLog::AppendChunk(const std::uint8_t* buffer, std::uint16_t length, bool bHex)
{
    const std::vector<std::string> lines = scales::ChunkLogLines(buffer, length, bHex);
    if (lines.empty())
        return;
    qsizetype size = 0;
    for (const std::string& l : lines)
        size += static_cast<qsizetype>(l.size()) + 1;
    QString text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += ShownPart(lines[i]);
    }
    Append(std::move(text));
}

void TTrafficLog::AppendLine(const QString& line)
{
    const qsizetype nul = line.indexOf(QChar(0));
    Append(nul < 0 ? line : line.left(nul));
}

QString TTrafficLog::Text() const
{
    return FView->toPlainText();
}

void TTrafficLog::Append(QString text)
{
    // appendPlainText adds no block to an empty document, which would merge
    // an empty first line with the next one.
    if (FStarted && FView->document()->isEmpty())
        text.prepend(QLatin1Char('\n'));
    FView->appendPlainText(text);
    FStarted = true;
}
