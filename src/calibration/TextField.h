// Checks of the texts a record keeps from outside: typed, scanned or taken
// from the system. Characters are Unicode code points of UTF-8 text.
#pragma once

#include "CalibrationMessage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scales {

struct TTextRule {
    TCalibrationMessage Name;  // the field, as the message names it
    std::size_t MaxChars = 64;
    bool bRequired = false;
    bool bMultiLine = false;   // line feeds and tabs allowed
};

// The reason text breaks the rule: not UTF-8, empty when required, too
// long, with a noncharacter (U+FDD0 to U+FDEF, U+xFFFE, U+xFFFF) or a
// byte-order mark (U+FEFF), or with a control character (C0, DEL or C1).
// Nothing when it is fine.
std::optional<TCalibrationMessage> CheckText(std::string_view text, const TTextRule& rule);

// The record's own fields.
TTextRule SerialRule();    // "序列号": required, at most 64, one line
TTextRule OperatorRule();  // "操作员": at most 64, one line
TTextRule StationRule();   // "工位": at most 255 (a host name), one line
TTextRule NoteRule();      // "备注": at most 4000, lines and tabs

}  // namespace scales

namespace scales {

// text with every byte that is not UTF-8 and every control character
// replaced by U+FFFD: for names the system hands over (a port, a USB
// serial number), which are kept rather than refused.
std::string Printable(std::string_view text);

}  // namespace scales
