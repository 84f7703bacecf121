#include "JsonValue.h"

#include <algorithm>

namespace scales {

namespace {

[[noreturn]] void WrongType(const char* wanted)
{
    throw EJsonError(std::string("not ") + wanted, 0);
}

// The short escapes RFC 8785 writes (those of ECMAScript's JSON.stringify).
char ShortEscape(unsigned char b)
{
    switch (b) {
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\f': return 'f';
    case '\r': return 'r';
    // 0 means there is no short form, and the caller tests it as false.
    default: return 0;
    }
}

void WriteString(const std::string& s, std::string& out, TJsonForm form)
{
    // Checked before any byte of this string is written. Text appended earlier in a nested write
    // stays in out.
    if (!IsValidUtf8(s))
        throw EJsonError("string is not UTF-8", 0);
    static const char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (form == TJsonForm::Jcs && ShortEscape(b)) {
            out += '\\';
            out += ShortEscape(b);
        } else if (b < 0x20) {
            out += "\\u00";
            out += Hex[b >> 4];
            out += Hex[b & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Where a code point sorts among UTF-16 code units: a character beyond
// U+FFFF is written as a surrogate pair, which sorts below U+E000.
std::uint32_t Utf16Rank(char32_t c)
{
    // Example: U+1F600 ranks as 0xD83D, below U+E000, even though its code point is larger.
    return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c;
}

// RFC 8785's order of keys: their UTF-16 code units. UTF-8's byte order is
// that of code points, which differs only for characters beyond U+FFFF
// against U+E000 to U+FFFF; the low surrogate decides a tie of high ones.
bool Utf16Less(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t n = 0, m = 0;
        const char32_t x = Utf8CodePointAt(a, i, n), y = Utf8CodePointAt(b, j, m);
        if (x != y) {
            const std::uint32_t rx = Utf16Rank(x), ry = Utf16Rank(y);
            if (rx != ry)
                return rx < ry;
            return x < y;  // the same high surrogate: the low one, in code point order
        }
        i += n;
        j += m;
    }
    // Reached when one string runs out first: it sorts first if the other still has bytes, so "ab"
    // precedes "abc". Equal strings give false.
    return a.size() - i < b.size() - j;
}

}  // namespace

bool TJsonValue::Bool() const
{
    if (!IsBool())
        WrongType("a Boolean");
    return std::get<bool>(FValue);
}

std::int64_t TJsonValue::Integer() const
{
    if (!IsInteger())
        WrongType("an integer");
    return std::get<std::int64_t>(FValue);
}

const std::string& TJsonValue::String() const
{
    if (!IsString())
        WrongType("a string");
    return std::get<std::string>(FValue);
}

const TJsonValue::TArray& TJsonValue::Array() const
{
    if (!IsArray())
        WrongType("an array");
    return std::get<TArray>(FValue);
}

const TJsonValue::TObject& TJsonValue::Members() const
{
    if (!IsObject())
        WrongType("an object");
    return std::get<TObject>(FValue);
}

TJsonValue& TJsonValue::Set(const std::string& key, TJsonValue value)
{
    if (!IsObject())
        WrongType("an object");
    TObject& members = std::get<TObject>(FValue);
    // lower_bound finds where the key is or belongs. Replacing an existing key keeps keys unique,
    // and inserting there keeps the order: setting "b" in {a, c} places it between them.
    const auto at = std::lower_bound(members.begin(), members.end(), key,
                                     [](const TMember& m, const std::string& k) { return m.first < k; });
    if (at != members.end() && at->first == key)
        at->second = std::move(value);
    else
        members.insert(at, {key, std::move(value)});
    return *this;
}

const TJsonValue* TJsonValue::Find(std::string_view key) const
{
    // Members() throws for a non-object instead of returning nullptr.
    const TObject& members = Members();
    const auto at = std::lower_bound(members.begin(), members.end(), key,
                                     [](const TMember& m, std::string_view k) { return m.first < k; });
    return at != members.end() && at->first == key ? &at->second : nullptr;
}

std::string TJsonValue::Canonical(TJsonForm form) const
{
    std::string out;
    Write(out, form);
    return out;
}

void TJsonValue::Write(std::string& out, TJsonForm form) const
{
    if (IsNull()) {
        out += "null";
    } else if (IsBool()) {
        out += Bool() ? "true" : "false";
    } else if (IsInteger()) {
        // Checked only for Jcs: 2^53 − 1 is written, 2^53 throws. Version1 writes any 64-bit
        // value.
        if (form == TJsonForm::Jcs && (Integer() > MaxJcsInteger || Integer() < -MaxJcsInteger))
            throw EJsonError("integer beyond 2^53 - 1 in a JCS text", 0);
        out += std::to_string(Integer());
    } else if (IsString()) {
        WriteString(String(), out, form);
    } else if (IsArray()) {
        out += '[';
        for (std::size_t i = 0; i < Array().size(); ++i) {
            if (i)
                out += ',';
            Array()[i].Write(out, form);
        }
        out += ']';
    } else {
        // Members are kept in byte order; JCS may want another.
        std::vector<const TMember*> members;
        members.reserve(Members().size());
        for (const TMember& m : Members())
            members.push_back(&m);
        // Sorting only the pointers leaves the stored byte order untouched in this const method.
        if (form == TJsonForm::Jcs)
            std::stable_sort(members.begin(), members.end(),
                             [](const TMember* a, const TMember* b) { return Utf16Less(a->first, b->first); });
        out += '{';
        bool first = true;
        for (const TMember* m : members) {
            if (!first)
                out += ',';
            first = false;
            WriteString(m->first, out, form);
            out += ':';
            m->second.Write(out, form);
        }
        out += '}';
    }
}

}  // namespace scales
