// The traffic log under the send box: received chunks rendered as lines, and
// the debug lines the window adds. Memo1 shows it.
#pragma once

#include <QString>

#include <cstdint>

class QPlainTextEdit;

class TTrafficLog {
public:
    explicit TTrafficLog(QPlainTextEdit* view);

    // One received chunk, as hex or as text lines.
    void AppendChunk(const std::uint8_t* buffer, std::uint16_t length, bool bHex);
    // One line; a NUL ends it.
    void AppendLine(const QString& line);
    // Everything logged, lines separated by "\n".
    QString Text() const;

private:
    void Append(QString text);

    QPlainTextEdit* FView;
    bool FStarted = false;  // a line has been added
};
