// The system's own text-to-integer conversion, used for every number the
// operator types into a box.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Accepted: leading spaces, then an optional "-" or "+", then either decimal
// digits within -2147483648..2147483647, or 1 to 8 hexadecimal digits after
// "$", "x", "X", "0x" or "0X". Nothing else: trailing spaces and the empty
// text fail.
//
// Hexadecimal digits are a 32-bit pattern read as two's complement, so
// "$FFFFFFFF" is -1 and "$80000000" is -2147483648; a "-" before the prefix
// negates that value modulo 2^32 ("-$10" is -16, "-$FFFFFFFF" is 1). This is
// what the Delphi conversion the module's tools grew up with does.
std::optional<std::int32_t> TryStrToInt(const QString& text);

// As TryStrToInt; throws Exception("'<text>' is not a valid integer value").
std::int32_t StrToInt(const QString& text);
