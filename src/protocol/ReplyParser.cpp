#include "ReplyParser.h"

namespace scales {

void TReplyParser::Parse(const std::uint8_t* buffer, std::uint16_t length,
                         const std::function<void(const TReading&)>& onReading)
{
    // The state is kept in locals: the input is a byte pointer, which may
    // alias any member, so working on members would reload them every byte.
    std::uint8_t last = FLast;
    std::int32_t count = FCount;
    std::int32_t respond = FRespond;
    std::uint32_t acks = FAckCount;

    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint8_t b = buffer[i];
        // Whole pairs are rare even where the letters are common (inside
        // records): a branch predicts well here.
        const std::uint16_t pair = std::uint16_t(last << 8 | b);
        if (pair == ('O' << 8 | 'K') || pair == ('E' << 8 | 'R')) [[unlikely]] {
            respond = b == 'K' ? rspOK : rspError;
            ++acks;
        }
        last = b;

        // A "W" starts a new record wherever it stands, even inside one;
        // outside a record every other byte is dropped.
        if (b == 'W')
            count = 0;
        FRecord[count] = b;
        if (count == 0 && b != 'W')
            continue;
        if (++count < WeightRecordSize)
            continue;

        count = 0;
        std::int32_t value = 0;
        for (int k = 3; k <= 8; ++k)
            value = value * 10 + (FRecord[k] & 0x0F);
        FLatest.Weight = FRecord[2] == '-' ? -value : value;
        FLatest.bStable = FRecord[1] == 'S';
        FLatest.Status = static_cast<char16_t>(FRecord[1]);
        if (onReading) {
            // The listener sees the parser as it stands after this record,
            // and may change it (SetRespond).
            FLast = last;
            FCount = count;
            FRespond = respond;
            FAckCount = acks;
            onReading(FLatest);
            respond = FRespond;
        }
    }

    FLast = last;
    FCount = count;
    FRespond = respond;
    FAckCount = acks;
}

}  // namespace scales
