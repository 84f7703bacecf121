// Traffic as text: the send box line and the log lines of a received chunk.
// Text lines hold Latin-1 code units: byte 0xB0 is the character U+00B0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scales {

// "0A " : two upper-case digits and a space.
std::string HexByte(std::uint8_t b);

// All n bytes as one hex line, for the send box.
std::string SendBufferLine(const std::uint8_t* data, std::uint16_t n);

// A chunk as log lines: at most 16 bytes a line, an extra space after the
// 8th and 16th byte; every chunk starts a new line.
std::vector<std::string> HexLogLines(const std::uint8_t* buffer, std::uint16_t length);

// A chunk as log lines of text: LF ends a line, CR is dropped, every other
// byte is kept as it is; the chunk's last line ends with it.
std::vector<std::string> TextLogLines(const std::uint8_t* buffer, std::uint16_t length);

inline std::vector<std::string> ChunkLogLines(const std::uint8_t* buffer, std::uint16_t length, bool bHex)
{
    return bHex ? HexLogLines(buffer, length) : TextLogLines(buffer, length);
}

}  // namespace scales
