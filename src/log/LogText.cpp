/*
 * Formats a millisecond time as local hh:mm:ss.zzz text and turns typed hex into the bytes a byte
 * search looks for.
 */
#include "LogText.h"

#include "TrafficRendering.h"

#include <ctime>

namespace scales {

std::u16string TimeStamp(std::int64_t ms)
{
    // Division truncates toward zero, so a time before the epoch gives a negative remainder; it is
    // moved into 0..999 by borrowing a second: -1 ms becomes second -1, 999 ms.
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

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    // high holds a pair's first digit, -1 when none waits; a blank is allowed only between pairs,
    // so "4 F" fails.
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
    // A trailing lone digit or text without digits yields nothing.
    if (high >= 0 || bytes.empty())
        return std::nullopt;
    return bytes;
}

}  // namespace scales
