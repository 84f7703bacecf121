// UTF-8 from code points and UTF-16, and read back, once for every layer
// (the log's text, the trend's CSV, the record's JSON and text fields, the
// password tool).
#pragma once

#include <string>
#include <string_view>

namespace scales {

// One code point, 1 to 4 bytes; the caller decides what a surrogate is.
void AppendCodePoint(std::string& out, char32_t cp);
// UTF-16 text; a lone surrogate has no UTF-8 form and becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

// Length of the UTF-8 sequence at text[i], 0 when it is not well-formed (an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// The code point of well-formed UTF-8 at text[i], and its length in n.
char32_t Utf8CodePointAt(std::string_view text, std::size_t i, std::size_t& n);
bool IsValidUtf8(std::string_view text);
// Code points of valid UTF-8.
std::size_t CodePointCount(std::string_view text);

}  // namespace scales
