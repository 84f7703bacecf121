#include "TrafficRendering.h"

namespace scales {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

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

std::vector<std::string> HexLogLines(const std::uint8_t* buffer, std::uint16_t length)
{
    std::vector<std::string> lines;
    if (length == 0)
        return lines;
    lines.reserve(length / 16 + 1);
    std::string line;
    line.reserve(50);
    for (std::uint16_t i = 0; i < length; ++i) {
        AppendHex(line, buffer[i]);
        if ((i & 7) == 7)
            line.push_back(' ');
        if ((i & 15) == 15) {
            lines.push_back(std::move(line));
            line.clear();
            line.reserve(50);
        }
    }
    if ((length & 15) != 0)
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> TextLogLines(const std::uint8_t* buffer, std::uint16_t length)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint8_t b = buffer[i];
        if (b == 0x0A) {
            lines.push_back(std::move(line));
            line.clear();
        } else if (b != 0x0D) {
            line.push_back(static_cast<char>(b));
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace scales
