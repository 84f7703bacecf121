/*
 * Builds operator texts that are either fixed plain strings or a context/source pair with nested
 * argument messages. Format() renders them in one left-to-right pass that puts each argument,
 * itself translated through the same translator, in for %1 to %9. GramsText() turns a milligram
 * count into a gram string with trailing zeros dropped.
 */
#include "CalibrationMessage.h"

#include <cstring>

namespace scales {

TCalibrationMessage::TCalibrationMessage(const char* context, const char* source, std::vector<TCalibrationMessage> args)
    : FContext(context), FSource(source), FArgs(std::move(args))
{
}

TCalibrationMessage TCalibrationMessage::Plain(std::string text)
{
    TCalibrationMessage m;
    m.FPlain = std::move(text);
    return m;
}

TCalibrationMessage TCalibrationMessage::Number(long long value)
{
    return Plain(std::to_string(value));
}

std::string TCalibrationMessage::Format(const TTranslator& translate) const
{
    if (IsPlain())
        return FPlain;
    // With an empty translator the built-in source text is the pattern, which is how Text() yields
    // the untranslated form.
    const std::string pattern = translate ? translate(FContext, FSource) : std::string(FSource);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Only %1 to %9 are placeholders; %0, a trailing % or an index past the argument count
        // (for example %3 with two arguments) is copied literally, character by character.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = std::size_t(pattern[i + 1] - '1');
            if (n < FArgs.size()) {
                out += FArgs[n].Format(translate);
                // Skips the digit so it is not copied after the argument's text.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string TCalibrationMessage::Text() const
{
    return Format({});
}

bool TCalibrationMessage::operator==(const TCalibrationMessage& other) const
{
    // Pointers match when identical or both non-null with equal characters; null against non-null
    // never matches.
    auto same = [](const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); };
    return same(FContext, other.FContext) && same(FSource, other.FSource) && FPlain == other.FPlain &&
           FArgs == other.FArgs;
}

std::string GramsText(long long milligrams)
{
    const bool negative = milligrams < 0;
    // Magnitude as unsigned so that the smallest value has one too.
    const unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(milligrams)
                                          : static_cast<unsigned long long>(milligrams);
    // Example: -2500 gives m = 2500, integer part "-2" and rest 500, so the digits "500" trim to
    // "5" and the result is "-2.5".
    std::string text = (negative ? "-" : "") + std::to_string(m / 1000);
    if (unsigned long long rest = m % 1000) {
        std::string digits = std::to_string(rest);
        // Left-pads to three digits so a rest of 5 becomes "005" and then ".005", not ".5".
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

}  // namespace scales
