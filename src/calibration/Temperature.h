// Temperatures as the record keeps them: typed degrees Celsius in tenths.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scales {

// A record's temperatures lie within ±100 °C.
constexpr bool TemperatureInRange(std::int32_t deciCelsius) { return deciCelsius >= -1000 && deciCelsius <= 1000; }

// "21", "21.5", "-3,2", " +20.0 " in tenths of a degree; nothing for any
// other text, a second decimal or a value out of range.
std::optional<std::int32_t> ParseDeciCelsius(std::string_view text);

}  // namespace scales
