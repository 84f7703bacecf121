/*
 * Renders traffic bytes as hex or text lines. The whole-chunk functions are built from the same
 * per-line helpers that a log drawing one line at a time uses, so both give identical lines. Hex
 * lines take HexBytesPerLine bytes each, and text lines come from the ForEachTextLogLine ranges
 * with their CRs dropped.
 */
#include "TrafficRendering.h"

#include <algorithm>

namespace scales {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The high nibble picks the first digit, so 0x0A gives "0A ".
inline void AppendHex(std::string& s, std::uint8_t b)
{
    s.push_back(HexDigits[b >> 4]);
    s.push_back(HexDigits[b & 0x0F]);
    s.push_back(' ');
}

}  // namespace

std::string HexByte(std::uint8_t b)
{
    std::string s;
    AppendHex(s, b);
    return s;
}

std::string SendBufferLine(const std::uint8_t* data, std::uint16_t n)
{
    std::string s;
    s.reserve(std::size_t(n) * 3);
    for (std::uint16_t i = 0; i < n; ++i)
        AppendHex(s, data[i]);
    return s;
}

void AppendHexLogLine(std::string& out, const std::uint8_t* bytes, std::size_t n)
{
    // Built in place: a log line is rendered each time it is drawn or searched.
    char line[HexBytesPerLine * 3 + 2];
    char* p = line;
    // Input is capped at one line's bytes; a full 16-byte line is 48 characters plus the two group
    // spaces, exactly the 50 the buffer holds.
    n = std::min(n, HexBytesPerLine);
    for (std::size_t i = 0; i < n; ++i) {
        *p++ = HexDigits[bytes[i] >> 4];
        *p++ = HexDigits[bytes[i] & 0x0F];
        *p++ = ' ';
        // The extra space comes after i = 7 and i = 15, matching HexLogColumn, so byte 8 starts at
        // column 25.
        if ((i & 7) == 7)
            *p++ = ' ';
    }
    out.append(line, std::size_t(p - line));
}

std::vector<std::string> HexLogLines(const std::uint8_t* buffer, std::uint16_t length)
{
    std::vector<std::string> lines;
    lines.reserve(HexLogLineCount(length));
    // Steps one line at a time: length 20 gives a 16-byte line and a 4-byte line, and length 0
    // gives no lines.
    for (std::size_t at = 0; at < length; at += HexBytesPerLine) {
        std::string line;
        line.reserve(50);
        AppendHexLogLine(line, buffer + at, std::min<std::size_t>(HexBytesPerLine, length - at));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t TextLogLineCount(const std::uint8_t* buffer, std::size_t length)
{
    std::size_t n = 0;
    // Walks the same ranges as TextLogLines, so the count equals the number of lines that function
    // returns.
    ForEachTextLogLine(buffer, length, [&](const std::uint8_t*, const std::uint8_t*) { ++n; });
    return n;
}

void AppendTextLogLine(std::string& out, const std::uint8_t* begin, const std::uint8_t* end)
{
    for (const std::uint8_t* p = begin; p < end; ++p)
        if (*p != 0x0D)
            out.push_back(static_cast<char>(*p));
}

std::vector<std::string> TextLogLines(const std::uint8_t* buffer, std::uint16_t length)
{
    std::vector<std::string> lines;
    ForEachTextLogLine(buffer, length, [&](const std::uint8_t* begin, const std::uint8_t* end) {
        std::string line;
        AppendTextLogLine(line, begin, end);
        lines.push_back(std::move(line));
    });
    return lines;
}

}  // namespace scales
