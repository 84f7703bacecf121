// Byte-at-a-time decoder of the module's reply stream: "OK"/"ER"
// acknowledgements and 11-byte weight records ("W", status, sign, 6 digits, 2 spare).
#pragma once

#include <atomic>
#include <cstdint>

namespace scales {

enum TRespond : std::int32_t { rspNone = 0, rspOK = 1, rspError = 2 };

constexpr int WeightRecordSize = 11;

class TReplyParser {
public:
    // Runs every byte of the chunk through the state machine, in order.
    void Parse(const std::uint8_t* buffer, std::uint16_t length);
    void ParseByte(std::uint8_t b);

    std::int32_t Respond() const { return FRespond; }
    void SetRespond(std::int32_t value) { FRespond = value; }

    // Touched by the receiving (GUI) thread only.
    std::int32_t FRespond = rspNone;
    std::uint8_t LastByte = 0;
    std::uint8_t WtBuffer[WeightRecordSize] = {};
    std::int32_t WtCount = 0;

    // Also read by the monitor thread; each is one whole value, no ordering
    // between them.
    std::atomic<std::int32_t> Weight{0};
    std::atomic<char16_t> WeightStatus{0};
    std::atomic<bool> bStable{false};
};

}  // namespace scales
