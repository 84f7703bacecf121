#include "TextToInt.h"

#include "Exceptions.h"
#include "TrafficRendering.h"

#include <QCoreApplication>

std::optional<std::int32_t> TryStrToInt(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    qsizetype hexStart = -1;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X'))
        hexStart = i + 1;
    else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        hexStart = i + 2;

    if (hexStart >= 0) {
        const qsizetype digits = n - hexStart;
        if (digits < 1 || digits > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (qsizetype k = hexStart; k < n; ++k) {
            const int d = scales::HexDigitValue(text[k].unicode());
            if (d < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    if (i >= n)
        return std::nullopt;
    // Accumulated as a magnitude so that -2147483648 fits.
    const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
    std::uint32_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const std::uint32_t d = u - u'0';
        if (magnitude > (limit - d) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    return negative ? static_cast<std::int32_t>(0u - magnitude) : static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(const QString& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw Exception(QCoreApplication::translate("TfrmMain", "'%1' is not a valid integer value").arg(text));
}
