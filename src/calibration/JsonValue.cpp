#include "JsonValue.h"

#include <algorithm>

namespace scales {

namespace {

[[noreturn]] void WrongType(const char* wanted)
{
    throw EJsonError(std::string("not ") + wanted, 0);
}

// Length of the UTF-8 sequence at text[i], 0 when it is not well-formed.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;  // no overlong forms
        if (b == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + n > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return n;
}

void WriteString(const std::string& s, std::string& out)
{
    if (!IsValidUtf8(s))
        throw EJsonError("string is not UTF-8", 0);
    static const char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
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

}  // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::size_t CodePointCount(std::string_view text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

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
    const TObject& members = Members();
    const auto at = std::lower_bound(members.begin(), members.end(), key,
                                     [](const TMember& m, std::string_view k) { return m.first < k; });
    return at != members.end() && at->first == key ? &at->second : nullptr;
}

std::string TJsonValue::Canonical() const
{
    std::string out;
    Write(out);
    return out;
}

void TJsonValue::Write(std::string& out) const
{
    if (IsNull()) {
        out += "null";
    } else if (IsBool()) {
        out += Bool() ? "true" : "false";
    } else if (IsInteger()) {
        out += std::to_string(Integer());
    } else if (IsString()) {
        WriteString(String(), out);
    } else if (IsArray()) {
        out += '[';
        for (std::size_t i = 0; i < Array().size(); ++i) {
            if (i)
                out += ',';
            Array()[i].Write(out);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : Members()) {
            if (!first)
                out += ',';
            first = false;
            WriteString(key, out);
            out += ':';
            value.Write(out);
        }
        out += '}';
    }
}

}  // namespace scales
