// Text helpers of the log: time stamps, the line as shown, UTF-8 out, and
// the hex byte strings an operator types to find bytes.
#pragma once

#include "Utf8.h"  // AppendUtf8, for the log's lines

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scales {

// Local time "hh:mm:ss.zzz" of a time in milliseconds since the epoch.
std::u16string TimeStamp(std::int64_t ms);

// A chunk's first line shown with its time: the stamp and one space.
constexpr std::size_t TimeStampPrefix = 13;


// Bytes typed as hex, "4F 4B" or "4f4b": pairs of digits, blanks between
// pairs; nothing if anything else is in it or it is empty.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::u16string_view text);

}  // namespace scales
