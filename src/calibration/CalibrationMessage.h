// A text for the operator from the std-only calibration layer. The layer
// cannot translate, so it hands over the built-in text with its translation
// context and arguments; the Qt side passes a translator to Format():
//
//   message.Format([](const char* context, const char* source) {
//       return QCoreApplication::translate(context, source).toStdString();
//   });
//
// The built-in texts are marked with SCALES_TR_NOOP, which lupdate reads as
// QT_TRANSLATE_NOOP (lang/CMakeLists.txt passes the alias).
#pragma once

#include "TextId.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scales {

class TCalibrationMessage {
public:
    using TTranslator = std::function<std::string(const char* context, const char* source)>;

    TCalibrationMessage() = default;
    // A translatable text with %1 ... %9; both pointers must be string literals.
    TCalibrationMessage(const char* context, const char* source, std::vector<TCalibrationMessage> args = {});
    // Text shown as it is: a number, a name the operator typed.
    static TCalibrationMessage Plain(std::string text);
    static TCalibrationMessage Number(long long value);

    bool IsPlain() const { return FContext == nullptr; }
    const char* Context() const { return FContext; }
    const char* Source() const { return FSource; }
    const std::vector<TCalibrationMessage>& Args() const { return FArgs; }

    // Translated through translate, arguments (translated too) put in for
    // %1 ... %9 in one pass, so an argument's own "%1" stays as it is.
    std::string Format(const TTranslator& translate) const;
    // The built-in text.
    std::string Text() const;

    bool operator==(const TCalibrationMessage& other) const;

private:
    const char* FContext = nullptr;
    const char* FSource = "";
    std::string FPlain;
    std::vector<TCalibrationMessage> FArgs;
};

// Bad input or a file that cannot be used, with the text to show.
class ECalibrationError : public std::runtime_error {
public:
    explicit ECalibrationError(TCalibrationMessage message)
        : std::runtime_error(message.Text()), FMessage(std::move(message))
    {
    }
    const TCalibrationMessage& Message() const { return FMessage; }

private:
    TCalibrationMessage FMessage;
};

// Grams from milligrams for a text: "2.5", "-3", "0.25".
std::string GramsText(long long milligrams);

}  // namespace scales
