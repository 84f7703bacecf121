// TJsonValue::Parse: a recursive descent over RFC 8259, strict where the
// canonical form needs it.
#include "JsonValue.h"
#include "Utf8.h"

#include <algorithm>
#include <limits>

namespace scales {

namespace {

// Holds the text and a byte cursor FAt. Each method consumes from FAt and leaves it just past what
// it read. Fail reports FAt, so some paths rewind FAt first to point the offset at the start of a
// token.
class TJsonReader {
public:
    explicit TJsonReader(std::string_view text) : FText(text) {}

    TJsonValue Document()
    {
        // Blanks are allowed before and after the single value, and anything else after it fails.
        SkipBlanks();
        TJsonValue v = Value(0);
        SkipBlanks();
        if (FAt != FText.size())
            Fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EJsonError(what + " at byte " + std::to_string(FAt), FAt);
    }

    bool AtEnd() const { return FAt >= FText.size(); }
    // Gives '\0' past the end, so callers that compare it with AtEnd() also catch a real NUL byte
    // in the text.
    char Peek() const { return AtEnd() ? '\0' : FText[FAt]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++FAt;
    }

    void Expect(char c)
    {
        if (Peek() != c || AtEnd())
            Fail(std::string("expected '") + c + "'");
        ++FAt;
    }

    void Word(std::string_view word)
    {
        // substr clamps at the end, so a truncated "tru" fails instead of reading past the text.
        if (FText.substr(FAt, word.size()) != word)
            Fail("unknown word");
        FAt += word.size();
    }

    TJsonValue Value(int depth)
    {
        // The top-level value is depth 0 and each member or item is one deeper. Any value at depth
        // MaxDepth + 1 fails, scalars included.
        if (depth > TJsonValue::MaxDepth)
            Fail("nested too deeply");
        if (AtEnd())
            Fail("value missing");
        switch (Peek()) {
        case '{': return Object(depth);
        case '[': return Array(depth);
        case '"': return TJsonValue(String());
        case 't': Word("true"); return TJsonValue(true);
        case 'f': Word("false"); return TJsonValue(false);
        case 'n': Word("null"); return TJsonValue();
        // Any other leading character also lands here and fails as "not a value".
        default: return Number();
        }
    }

    TJsonValue Object(int depth)
    {
        // Kept so that a duplicate key is reported at the object's '{'.
        const std::size_t objectAt = FAt;
        Expect('{');
        TJsonValue::TObject members;
        SkipBlanks();
        if (Peek() == '}' && !AtEnd()) {
            ++FAt;
            return TJsonValue::FromMembers(std::move(members));
        }
        for (;;) {
            SkipBlanks();
            std::string key = String();
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            members.emplace_back(std::move(key), Value(depth + 1));
            SkipBlanks();
            // After a comma the loop's String() demands a '"', so a trailing comma such as
            // {"a":1,} fails.
            if (Peek() == ',' && !AtEnd()) {
                ++FAt;
                continue;
            }
            Expect('}');
            break;
        }
        // Sorted once: inserting each in place would cost a square of the size.
        std::stable_sort(members.begin(), members.end(),
                         [](const TJsonValue::TMember& a, const TJsonValue::TMember& b) { return a.first < b.first; });
        // After sorting, equal keys are neighbours, so one pass finds any duplicate. Keys compare
        // by bytes, the order FromMembers requires.
        const auto twice = std::adjacent_find(members.begin(), members.end(),
            [](const TJsonValue::TMember& a, const TJsonValue::TMember& b) { return a.first == b.first; });
        if (twice != members.end()) {
            FAt = objectAt;
            Fail("duplicate key in the object");
        }
        return TJsonValue::FromMembers(std::move(members));
    }

    TJsonValue Array(int depth)
    {
        Expect('[');
        TJsonValue::TArray items;
        SkipBlanks();
        if (Peek() == ']' && !AtEnd()) {
            ++FAt;
            return TJsonValue(std::move(items));
        }
        for (;;) {
            SkipBlanks();
            items.push_back(Value(depth + 1));
            SkipBlanks();
            // As in objects, a comma must be followed by another item.
            if (Peek() == ',' && !AtEnd()) {
                ++FAt;
                continue;
            }
            Expect(']');
            return TJsonValue(std::move(items));
        }
    }

    TJsonValue Number()
    {
        // The negative range is one larger than the positive, so digits are subtracted. For
        // example, "-9223372036854775808" fits exactly.
        const std::size_t start = FAt;
        const bool negative = Peek() == '-';
        if (negative)
            ++FAt;
        // A lone '-' or any non-digit fails here.
        if (AtEnd() || Peek() < '0' || Peek() > '9')
            Fail("not a value");
        // "0" alone and "0," pass, while "01" and "-01" fail.
        if (Peek() == '0' && FAt + 1 < FText.size() && FText[FAt + 1] >= '0' && FText[FAt + 1] <= '9')
            Fail("leading zero");
        // Accumulated negative, which reaches the smallest value too.
        std::int64_t value = 0;
        constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            const int digit = Peek() - '0';
            // Tests value*10 − digit < Lowest without overflowing; the division rounds toward
            // zero, which is the ceiling for these negatives. Example: after "922337203685477580",
            // digit 8 gives a bound of −922337203685477580, so the digit is accepted and value
            // becomes Lowest. Digit 9 gives −922337203685477579 and fails.
            if (value < (Lowest + digit) / 10) {
                // Rewinds so that the offset points at the number's first byte, '-' included.
                FAt = start;
                Fail("integer out of range");
            }
            value = value * 10 - digit;
            ++FAt;
        }
        // Fractions and exponents are refused, not ignored.
        if (!AtEnd() && (Peek() == '.' || Peek() == 'e' || Peek() == 'E'))
            Fail("only integers are allowed");
        if (!negative) {
            // Lowest has no positive counterpart, so an unsigned "9223372036854775808" is out of
            // range.
            if (value == Lowest) {
                FAt = start;
                Fail("integer out of range");
            }
            value = -value;
        }
        return TJsonValue(static_cast<long long>(value));
    }

    unsigned Hex4()
    {
        if (FAt + 4 > FText.size())
            Fail("short \\u escape");
        unsigned v = 0;
        // Takes exactly four digits of either case and leaves FAt after them.
        for (int i = 0; i < 4; ++i, ++FAt) {
            const char c = FText[FAt];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                Fail("bad \\u escape");
        }
        return v;
    }

    std::string String()
    {
        Expect('"');
        std::string out;
        for (;;) {
            if (AtEnd())
                Fail("unterminated string");
            const char c = FText[FAt];
            const auto b = static_cast<unsigned char>(c);
            if (c == '"') {
                ++FAt;
                break;
            }
            // JSON requires raw controls below 0x20 to be escaped.
            if (b < 0x20)
                Fail("control character in a string");
            if (c != '\\') {
                // Runs of plain bytes at once; checked as UTF-8 at the end.
                const std::size_t end = std::min(FText.find_first_of("\"\\", FAt), FText.size());
                std::size_t stop = FAt;
                while (stop < end && static_cast<unsigned char>(FText[stop]) >= 0x20)
                    ++stop;
                out.append(FText.substr(FAt, stop - FAt));
                FAt = stop;
                continue;
            }
            ++FAt;
            if (AtEnd())
                Fail("unterminated string");
            const char e = FText[FAt++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = Hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    Fail("lone surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (FText.substr(FAt, 2) != "\\u")
                        Fail("lone surrogate");
                    FAt += 2;
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendCodePoint(out, cp);
                break;
            }
            default:
                // Steps back so that the offset names the bad escape letter.
                --FAt;
                Fail("bad escape");
            }
        }
        // Plain runs were copied unchecked, so the whole decoded string is checked once here. The
        // offset is then just past the closing quote.
        if (!IsValidUtf8(out))
            Fail("string is not UTF-8");
        return out;
    }

    // A view only: the caller's text must outlive the reader, as it does within Parse.
    std::string_view FText;
    std::size_t FAt = 0;
};

}  // namespace

TJsonValue TJsonValue::Parse(std::string_view text)
{
    return TJsonReader(text).Document();
}

}  // namespace scales
