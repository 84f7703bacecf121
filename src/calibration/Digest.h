// libsodium's SHA-256 and random bytes for the record.
#pragma once

#include <string>
#include <string_view>

namespace scales {

// SHA-256 of the bytes, 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);
// A random (version 4) UUID, lowercase: "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
std::string NewUuid();
// Whether text has that form (any version, lowercase hex).
bool IsUuid(std::string_view text);

}  // namespace scales
