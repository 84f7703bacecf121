/*
 * Parses the operator's integer text by one rule for UTF-16 and UTF-8 alike, plus a wrapper that
 * trims blanks first. The template works on code units and accepts only ASCII characters, so both
 * widths give the same result.
 */
#include "IntegerText.h"

#include "TrafficRendering.h"

#include <type_traits>

namespace scales {

namespace {

template <class Char>
std::optional<std::int32_t> Parse(std::basic_string_view<Char> text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == Char(' '))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == Char('-') || text[i] == Char('+'))) {
        negative = text[i] == Char('-');
        ++i;
    }

    // n + 1 means decimal; otherwise hexStart is where the digits begin. A bare "$" or "0x" gets
    // here with zero digits and fails below.
    std::size_t hexStart = n + 1;
    if (i < n && (text[i] == Char('$') || text[i] == Char('x') || text[i] == Char('X')))
        hexStart = i + 1;
    else if (i + 1 < n && text[i] == Char('0') && (text[i + 1] == Char('x') || text[i + 1] == Char('X')))
        hexStart = i + 2;

    if (hexStart <= n) {
        const std::size_t digits = n - hexStart;
        // At most 8 digits, so the shifts below never overflow 32 bits.
        if (digits < 1 || digits > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t k = hexStart; k < n; ++k) {
            // Units of 0x80 and above are refused before HexDigitValue, so neither a UTF-8 byte
            // nor a wide character counts as a digit.
            const auto c = static_cast<std::make_unsigned_t<Char>>(text[k]);
            const int d = c < 0x80 ? HexDigitValue(char16_t(c)) : -1;
            if (d < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // Only a sign or only spaces fails here.
    if (i >= n)
        return std::nullopt;
    // Accumulated as a magnitude so that -2147483648 fits.
    const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
    std::uint32_t magnitude = 0;
    for (; i < n; ++i) {
        const Char u = text[i];
        if (u < Char('0') || u > Char('9'))
            return std::nullopt;
        const std::uint32_t d = std::uint32_t(u - Char('0'));
        // Tests magnitude * 10 + d <= limit without overflow: "2147483648" fails, as 214748364 >
        // (2147483647 - 8) / 10 = 214748363, while "-2147483648" passes with limit 2147483648.
        if (magnitude > (limit - d) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    return negative ? static_cast<std::int32_t>(0u - magnitude) : static_cast<std::int32_t>(magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::u16string_view text)
{
    return Parse(text);
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    return Parse(text);
}

std::optional<std::int32_t> ParseIntegerTrimmed(std::string_view text)
{
    // Only spaces and tabs are trimmed; Parse itself skips leading spaces but refuses trailing
    // ones.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return Parse(text);
}

}  // namespace scales
