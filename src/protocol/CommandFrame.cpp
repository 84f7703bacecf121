/*
 * Builds the seven-byte request frame: lead, code, up to four little-endian parameter bytes, then
 * the XOR of the first six as check byte.
 */
#include "CommandFrame.h"

namespace scales {

std::uint8_t XorSum(const std::uint8_t* data, int n)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum ^= data[i];
    return sum;
}

CommandFrame BuildFrame(std::uint8_t code, TParamWidth width, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    CommandFrame f{FrameLead, code, 0, 0, 0, 0, 0};
    if (width != TParamWidth::None) {
        f[2] = static_cast<std::uint8_t>(v);
        f[3] = static_cast<std::uint8_t>(v >> 8);
    }
    if (width == TParamWidth::Bits32) {
        f[4] = static_cast<std::uint8_t>(v >> 16);
        f[5] = static_cast<std::uint8_t>(v >> 24);
    }
    // Unused parameter bytes stay 0 and leave the XOR unchanged.
    f[6] = XorSum(f.data(), 6);
    return f;
}

}  // namespace scales
