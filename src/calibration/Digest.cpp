/*
 * Wraps libsodium for the record: SHA-256 digests and random version-4 UUIDs, both written as
 * lowercase hex by the shared Hex helper, and a check of UUID text. Every entry point calls
 * InitSodium first, which runs sodium_init once per process through a function-local static.
 */
#include "Digest.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace scales {

namespace {

void InitSodium()
{
    // Thread-safe and idempotent; needed before randombytes_buf.
    static const int ready = sodium_init();
    // The result is kept in the static, so after a failed init every later call throws again
    // without retrying.
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, so the byte 0xA7 becomes "a7".
        out += Digits[bytes[i] >> 4];
        out += Digits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes)
{
    InitSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return Hex(digest.data(), digest.size());
}

std::string NewUuid()
{
    InitSodium();
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string h = Hex(b.data(), b.size());
    // Splits the 32 digits into groups of 8-4-4-4-12.
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

bool IsUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The dashes sit at 8, 13, 18 and 23 in that 8-4-4-4-12 layout. Uppercase hex is rejected.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace scales
