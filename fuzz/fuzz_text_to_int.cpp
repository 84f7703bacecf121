// Operator text: the text-to-integer conversion against a plain model of the
// rules it documents, and its throwing form against the other.
#include "FuzzCheck.h"
#include "Exceptions.h"
#include "TextToInt.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

int Digit(char16_t c, int base)
{
    const int d = (c >= u'0' && c <= u'9') ? c - u'0'
                  : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                  : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                             : 99;
    return d < base ? d : -1;
}

// Leading spaces, a sign, then decimal within int32 or 1 to 8 hex digits
// after "$", "x", "X", "0x", "0X" as a 32-bit pattern, negated modulo 2^32.
std::optional<std::int32_t> Model(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    const bool neg = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const QStringView rest = QStringView(t).sliced(i);
    int base = 10;
    qsizetype skip = 0;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        base = 16, skip = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        base = 16, skip = 2;
    const QStringView digits = rest.sliced(skip);
    if (digits.isEmpty() || (base == 16 && digits.size() > 8))
        return std::nullopt;
    std::int64_t v = 0;
    for (const QChar c : digits) {
        const int d = Digit(c.unicode(), base);
        if (d < 0)
            return std::nullopt;
        v = v * base + d;
        if (base == 10 && v > 2147483648LL)
            return std::nullopt;
    }
    if (base == 16)
        return std::int32_t(std::uint32_t(neg ? 0u - std::uint32_t(v) : std::uint32_t(v)));
    v = neg ? -v : v;
    if (v > 2147483647LL)
        return std::nullopt;
    return std::int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks how the rest becomes text: as UTF-8, or as raw
    // UTF-16 code units (unpaired surrogates and all).
    if (size == 0 || size > 4096)
        return 0;
    QString text;
    if (data[0] & 1) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        text.resize(qsizetype((size - 1) / 2));
        std::memcpy(text.data(), data + 1, std::size_t(text.size()) * 2);
    }

    const std::optional<std::int32_t> got = TryStrToInt(text);
    FUZZ_CHECK(got == Model(text));
    try {
        const std::int32_t v = StrToInt(text);
        FUZZ_CHECK(got && v == *got);
    } catch (const Exception& e) {
        FUZZ_CHECK(!got && e.Message().contains(text));
    }
    if (got)
        FUZZ_CHECK(TryStrToInt(QString::number(*got)) == got);
    return 0;
}
