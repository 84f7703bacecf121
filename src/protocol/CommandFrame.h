// Request frames sent to the weighing module.
#pragma once

#include <array>
#include <cstdint>

namespace scales {

enum TCommandCode : std::uint8_t {
    cmdZero = 0x22,
    cmdTare = 0x23,
    cmdSetDivision = 0x24,
    cmdSetCapacity = 0x25,
    cmdCalibrateZero = 0x26,
    cmdCalibrateSpan = 0x27,
    cmdSetPreset = 0x29,
    cmdSetProtocol = 0x31,
    cmdDebug = 0x32,
    cmdReset = 0x34,
    cmdSetFilter = 0x35,
    cmdReadWeight = 0x36,
};

enum class TParamWidth { None, Bits16, Bits32 };

constexpr std::uint8_t FrameLead = 0x01;
constexpr int FrameSize = 7;
using CommandFrame = std::array<std::uint8_t, FrameSize>;

// The debug command has a 16-bit parameter whose meaning the module's
// documentation never fixed; 0 selects no sub-function and is what a module
// that ignores the parameter expects to see.
constexpr std::int32_t DebugParameter = 0;

// Outside the frame scheme: no lead, no parameter, no check byte.
constexpr std::array<std::uint8_t, 2> LegacyWeightRequest{0x05, 0x11};

// XOR of the first n bytes; 0 for n <= 0.
std::uint8_t XorSum(const std::uint8_t* data, int n);

// A whole frame: lead, code, little-endian parameter of the given width
// (a 16-bit width keeps only the low 16 bits of value), check byte.
CommandFrame BuildFrame(std::uint8_t code, TParamWidth width, std::int32_t value = 0);

}  // namespace scales
