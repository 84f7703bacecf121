// Byte-at-a-time decoder of the module's reply stream: "OK"/"ER"
// acknowledgements and 11-byte weight records ("W", status, sign, 6 digits, 2 spare).
#pragma once

#include <cstdint>
#include <functional>

namespace scales {

enum TRespond : std::int32_t { rspNone = 0, rspOK = 1, rspError = 2 };

constexpr int WeightRecordSize = 11;

// One decoded weight record.
struct TReading {
    char16_t Status = 0;  // the record's status byte
    std::int32_t Weight = 0;
    bool bStable = false;  // status "S"

    bool operator==(const TReading&) const = default;
};

// A plain value: copies decode on independently; two parsers compare equal
// when they are in the same state.
class TReplyParser {
public:
    // Decodes the chunk in order; onReading (may be empty) is called for every
    // weight record completed in it.
    void Parse(const std::uint8_t* buffer, std::uint16_t length,
               const std::function<void(const TReading&)>& onReading = {});

    std::int32_t Respond() const { return FRespond; }
    void SetRespond(std::int32_t value) { FRespond = value; }
    // Acknowledgements ("OK"/"ER") seen so far.
    std::uint32_t AckCount() const { return FAckCount; }
    // The last reading decoded (all zero before the first).
    const TReading& Latest() const { return FLatest; }
    // Bytes of a record under way, 0 between records.
    int PendingRecordBytes() const { return FCount; }

    bool operator==(const TReplyParser&) const = default;

private:
    std::int32_t FRespond = rspNone;
    std::uint32_t FAckCount = 0;
    std::uint8_t FLast = 0;
    std::int32_t FCount = 0;
    std::uint8_t FRecord[WeightRecordSize] = {};
    TReading FLatest;
};

}  // namespace scales
