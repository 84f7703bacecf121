/*
 * Parses typed temperature text into tenths of a degree Celsius. It trims spaces and tabs, accepts
 * one sign, whole digits and at most one decimal after a point or a comma, and refuses any other
 * text or a value that TemperatureInRange rejects.
 */
#include "Temperature.h"

namespace scales {

std::optional<std::int32_t> ParseDeciCelsius(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool bNegative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        bNegative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int32_t whole = 0;
    std::size_t digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        // Stopping as soon as the whole part passes 1000 keeps the int32 from overflowing on a
        // long run of digits; any such value is out of range anyway.
        if (whole > 1000)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    std::int32_t tenth = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        // Exactly one digit must follow the separator and end the text: "21.5" passes, while
        // "21.55" and "21." give nothing.
        if (i + 1 != text.size() || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        tenth = text[i++] - '0';
    }
    if (i != text.size())
        return std::nullopt;
    // For example "-3,2" gives whole 3 and tenth 2, so the value is (30 + 2) × -1 = -32.
    const std::int32_t value = (whole * 10 + tenth) * (bNegative ? -1 : 1);
    if (!TemperatureInRange(value))
        return std::nullopt;
    return value;
}

}  // namespace scales
