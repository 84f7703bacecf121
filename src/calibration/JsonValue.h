// A small JSON value for the calibration record: null, Booleans, integers
// (no fractions: the record keeps grams and milliseconds whole), UTF-8
// strings, arrays and objects. Written only in a canonical form: RFC 8785
// (JCS), or the records' first form (see TJsonForm). The reader takes any
// RFC 8259 text of such values.
#pragma once

#include "Utf8.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace scales {

// The canonical forms. Both write no insignificant blanks and every
// character but '"', '\\' and C0 controls as it is.
enum class TJsonForm {
    // RFC 8785: keys sorted by their UTF-16 code units, \b \t \n \f \r for
    // those controls and \u00xx for the others; integers only within
    // +/-(2^53 - 1), which every JCS tool reads as the same number.
    Jcs,
    // Records of format 1: keys sorted by their UTF-8 bytes, every control as
    // \u00xx, any 64-bit integer.
    Version1,
};

class TJsonValue {
public:
    using TArray = std::vector<TJsonValue>;
    using TMember = std::pair<std::string, TJsonValue>;
    using TObject = std::vector<TMember>;  // sorted by key, keys unique

    TJsonValue() = default;  // null
    TJsonValue(std::nullptr_t) {}
    TJsonValue(bool b) : FValue(b) {}
    TJsonValue(int n) : FValue(std::int64_t(n)) {}
    TJsonValue(long n) : FValue(std::int64_t(n)) {}
    TJsonValue(long long n) : FValue(std::int64_t(n)) {}
    TJsonValue(unsigned n) : FValue(std::int64_t(n)) {}
    TJsonValue(std::string s) : FValue(std::move(s)) {}
    TJsonValue(const char* s) : FValue(std::string(s)) {}
    TJsonValue(TArray a) : FValue(std::move(a)) {}

    static TJsonValue Object() { return FromMembers({}); }
    // members must be sorted by key with no key twice.
    static TJsonValue FromMembers(TObject members)
    {
        TJsonValue v;
        v.FValue = std::move(members);
        return v;
    }

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(FValue); }
    bool IsBool() const { return std::holds_alternative<bool>(FValue); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(FValue); }
    bool IsString() const { return std::holds_alternative<std::string>(FValue); }
    bool IsArray() const { return std::holds_alternative<TArray>(FValue); }
    bool IsObject() const { return std::holds_alternative<TObject>(FValue); }

    // The value; throws EJsonError for another type.
    bool Bool() const;
    std::int64_t Integer() const;
    const std::string& String() const;
    const TArray& Array() const;
    const TObject& Members() const;

    // Of an object: sets a member, replacing one of the same key.
    TJsonValue& Set(const std::string& key, TJsonValue value);
    // The member, or nullptr.
    const TJsonValue* Find(std::string_view key) const;

    // The canonical text; throws EJsonError for a string that is not UTF-8,
    // and in the JCS form for an integer beyond +/-MaxJcsInteger.
    std::string Canonical(TJsonForm form = TJsonForm::Jcs) const;
    static constexpr std::int64_t MaxJcsInteger = (std::int64_t(1) << 53) - 1;
    // Strict: one value, blanks around it, nothing else; integers that fit
    // 64 bits only, no duplicate keys, nesting at most MaxDepth, strings of
    // valid UTF-8 with no lone surrogate. Throws EJsonError.
    static TJsonValue Parse(std::string_view text);
    static constexpr int MaxDepth = 32;

    bool operator==(const TJsonValue&) const = default;

private:
    void Write(std::string& out, TJsonForm form) const;

    std::variant<std::nullptr_t, bool, std::int64_t, std::string, TArray, TObject> FValue;
};

class EJsonError : public std::runtime_error {
public:
    EJsonError(const std::string& what, std::size_t offset) : std::runtime_error(what), FOffset(offset) {}
    // Byte offset in the text read; 0 for an error while writing or reading a value.
    std::size_t Offset() const { return FOffset; }

private:
    std::size_t FOffset;
};

}  // namespace scales
