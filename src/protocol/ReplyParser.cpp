#include "ReplyParser.h"

namespace scales {

void TReplyParser::Parse(const std::uint8_t* buffer, std::uint16_t length)
{
    // The state is kept in locals: the input is a byte pointer, which may
    // alias any member, so working on members would reload them every byte.
    std::uint8_t last = LastByte;
    std::int32_t count = WtCount;
    std::int32_t respond = FRespond;

    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint8_t b = buffer[i];
        // Branch-free: acknowledgement letters are common inside records.
        const std::uint16_t pair = std::uint16_t(last << 8 | b);
        respond = pair == ('O' << 8 | 'K') ? rspOK : pair == ('E' << 8 | 'R') ? rspError : respond;
        last = b;

        // A "W" starts a new record wherever it stands, even inside one;
        // outside a record every other byte is dropped.
        if (b == 'W')
            count = 0;
        WtBuffer[count] = b;
        if (count == 0 && b != 'W')
            continue;
        if (++count < WeightRecordSize)
            continue;

        count = 0;
        std::int32_t value = 0;
        for (int k = 3; k <= 8; ++k)
            value = value * 10 + (WtBuffer[k] & 0x0F);
        Weight.store(WtBuffer[2] == '-' ? -value : value, std::memory_order_relaxed);
        bStable.store(WtBuffer[1] == 'S', std::memory_order_relaxed);
        WeightStatus.store(static_cast<char16_t>(WtBuffer[1]), std::memory_order_relaxed);
    }

    LastByte = last;
    WtCount = count;
    FRespond = respond;
}

void TReplyParser::ParseByte(std::uint8_t b)
{
    Parse(&b, 1);
}

}  // namespace scales
