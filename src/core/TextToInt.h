// The system's own text-to-integer conversion for every number the operator
// types into a box: the rule of scales::ParseInteger (src/protocol), with
// the window's message.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// scales::ParseInteger on the box's text as it is (see IntegerText.h).
std::optional<std::int32_t> TryStrToInt(const QString& text);

// As TryStrToInt; throws Exception("'<text>' is not a valid integer value").
std::int32_t StrToInt(const QString& text);
