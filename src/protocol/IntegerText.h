// The one rule for a number the operator types (a box, a plan cell, a
// profile value), std-only so that every layer can use it; src/core's
// TextToInt wraps it with the window's message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scales {

// Accepted: leading spaces, then an optional "-" or "+", then either decimal
// digits within -2147483648..2147483647, or 1 to 8 hexadecimal digits after
// "$", "x", "X", "0x" or "0X". Nothing else: trailing spaces and the empty
// text fail.
//
// Hexadecimal digits are a 32-bit pattern read as two's complement, so
// "$FFFFFFFF" is -1 and "$80000000" is -2147483648; a "-" before the prefix
// negates that value modulo 2^32 ("-$10" is -16, "-$FFFFFFFF" is 1). This is
// what the Delphi conversion the module's tools grew up with does.
std::optional<std::int32_t> ParseInteger(std::u16string_view text);
// The same for UTF-8: every accepted character is ASCII, so a text reads
// alike in both.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Without spaces and tabs at either end: how the wizard's boxes, the plan
// table and profile values take the rule (the window's boxes take it as is).
std::optional<std::int32_t> ParseIntegerTrimmed(std::string_view text);

}  // namespace scales
