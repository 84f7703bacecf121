// Traffic as text: the send box line and the log lines of a received chunk.
// Text lines hold Latin-1 code units: byte 0xB0 is the character U+00B0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace scales {

// "0A " : two upper-case digits and a space.
std::string HexByte(std::uint8_t b);

// The value of one hex digit, either case; -1 for any other character.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// All n bytes as one hex line, for the send box.
std::string SendBufferLine(const std::uint8_t* data, std::uint16_t n);

// A chunk as log lines: at most 16 bytes a line, an extra space after the
// 8th and 16th byte; every chunk starts a new line.
std::vector<std::string> HexLogLines(const std::uint8_t* buffer, std::uint16_t length);

// A chunk as log lines of text: LF ends a line, CR is dropped, every other
// byte is kept as it is; the chunk's last line ends with it.
std::vector<std::string> TextLogLines(const std::uint8_t* buffer, std::uint16_t length);

inline std::vector<std::string> ChunkLogLines(const std::uint8_t* buffer, std::uint16_t length, bool bHex)
{
    return bHex ? HexLogLines(buffer, length) : TextLogLines(buffer, length);
}

// The same rules one line at a time, for a log that renders only the lines
// it shows.

constexpr std::size_t HexBytesPerLine = 16;

constexpr std::size_t HexLogLineCount(std::size_t length)
{
    return (length + HexBytesPerLine - 1) / HexBytesPerLine;
}

// Hex line of n <= 16 bytes (the bytes of one line, from its first).
void AppendHexLogLine(std::string& out, const std::uint8_t* bytes, std::size_t n);

// Column of byte i (< 16) of a hex line.
constexpr std::size_t HexLogColumn(std::size_t i)
{
    return i * 3 + (i >= 8 ? 1 : 0);
}

// Calls f(begin, end) for the bytes each text line comes from, LF excluded
// and CRs still in; the last range without LF only if it holds more than CRs.
template <class F>
void ForEachTextLogLine(const std::uint8_t* buffer, std::size_t length, F&& f)
{
    const std::uint8_t* p = buffer;
    const std::uint8_t* const end = buffer + length;
    while (p < end) {
        const auto* lf = static_cast<const std::uint8_t*>(std::memchr(p, 0x0A, std::size_t(end - p)));
        if (!lf) {
            for (const std::uint8_t* q = p; q < end; ++q)
                if (*q != 0x0D) {
                    f(p, end);
                    break;
                }
            return;
        }
        f(p, lf);
        p = lf + 1;
    }
}

std::size_t TextLogLineCount(const std::uint8_t* buffer, std::size_t length);

// Text line from the bytes ForEachTextLogLine gave: CRs dropped.
void AppendTextLogLine(std::string& out, const std::uint8_t* begin, const std::uint8_t* end);

// What the log shows of a line: the text before its first NUL.
inline std::string_view ShownLogText(std::string_view line)
{
    return line.substr(0, line.find('\0'));
}

}  // namespace scales
