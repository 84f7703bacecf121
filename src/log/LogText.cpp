#include "LogText.h"

#include "TrafficRendering.h"

#include <ctime>

namespace scales {

std::u16string TimeStamp(std::int64_t ms)
{
    std::int64_t seconds = ms / 1000;
    std::int64_t milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    const int parts[] = {local.tm_hour, local.tm_min, local.tm_sec};
    std::u16string s;
    s.reserve(12);
    for (int p : parts) {
        if (!s.empty())
            s.push_back(u':');
        s.push_back(char16_t(u'0' + p / 10));
        s.push_back(char16_t(u'0' + p % 10));
    }
    s.push_back(u'.');
    s.push_back(char16_t(u'0' + milli / 100));
    s.push_back(char16_t(u'0' + milli / 10 % 10));
    s.push_back(char16_t(u'0' + milli % 10));
    return s;
}

void AppendUtf8(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t') {
            if (high >= 0)
                return std::nullopt;  // a lone digit
            continue;
        }
        const int v = HexDigitValue(c);
        if (v < 0)
            return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(std::uint8_t(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0 || bytes.empty())
        return std::nullopt;
    return bytes;
}

}  // namespace scales
