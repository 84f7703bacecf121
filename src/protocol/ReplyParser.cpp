#include "ReplyParser.h"

namespace scales {

void TReplyParser::Parse(const std::uint8_t* buffer, std::uint16_t length)
{
    for (std::uint16_t i = 0; i < length; ++i)
        ParseByte(buffer[i]);
}

void TReplyParser::ParseByte(std::uint8_t b)
{
    if (LastByte == 'O' && b == 'K')
        FRespond = rspOK;
    else if (LastByte == 'E' && b == 'R')
        FRespond = rspError;
    LastByte = b;

    // A "W" starts a new record wherever it stands, even inside one.
    if (b == 'W')
        WtCount = 0;
    WtBuffer[WtCount++] = b;
    if (WtBuffer[0] != 'W') {
        WtCount = 0;
        return;
    }
    if (WtCount < WeightRecordSize)
        return;

    WtCount = 0;
    std::int32_t value = 0;
    for (int k = 3; k <= 8; ++k)
        value = value * 10 + (WtBuffer[k] & 0x0F);
    Weight.store(WtBuffer[2] == '-' ? -value : value, std::memory_order_relaxed);
    bStable.store(WtBuffer[1] == 'S', std::memory_order_relaxed);
    WeightStatus.store(static_cast<char16_t>(WtBuffer[1]), std::memory_order_relaxed);
}

}  // namespace scales
