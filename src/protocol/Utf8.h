// UTF-8 from code points and UTF-16, once for the std-only layers (the log's
// text, the trend's CSV, the record's JSON).
#pragma once

#include <string>
#include <string_view>

namespace scales {

// One code point, 1 to 4 bytes; the caller decides what a surrogate is.
void AppendCodePoint(std::string& out, char32_t cp);
// UTF-16 text; a lone surrogate has no UTF-8 form and becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

}  // namespace scales
