// Received bytes: the reply parser and the log renderers, each against a
// plain model of what it promises, and the parser cut at arbitrary places.
#include "FuzzCheck.h"
#include "ReplyParser.h"
#include "TrafficRendering.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

namespace {

// What the parser shows; the one line to follow when its interface changes.
auto Observed(const scales::TReplyParser& p) { return std::tuple(p.Respond(), p.Latest().Weight, p.Latest().Status, p.Latest().bStable); }

const char HexDigit[] = "0123456789ABCDEF";

void CheckParser(const std::uint8_t* data, std::uint16_t n)
{
    scales::TReplyParser whole;
    whole.Parse(data, n);

    // The same bytes in chunks of 1 to 16 bytes, sizes taken from the data,
    // with an empty chunk wherever a size byte is a multiple of 16.
    scales::TReplyParser cut;
    for (std::size_t at = 0, k = 0; at < n; ++k) {
        const std::uint8_t pick = data[k % n];
        if (pick % 16 == 0)
            cut.Parse(data + at, 0);
        const std::uint16_t len = std::uint16_t(std::min<std::size_t>(pick % 16 + 1, n - at));
        cut.Parse(data + at, len);
        at += len;
    }
    FUZZ_CHECK(Observed(whole) == Observed(cut));

    // The last "OK" or "ER" decides; the last complete record (a "W" and ten
    // bytes without another "W") gives the weight.
    std::int32_t respond = scales::rspNone;
    for (std::uint16_t i = 1; i < n; ++i) {
        if (data[i - 1] == 'O' && data[i] == 'K')
            respond = scales::rspOK;
        else if (data[i - 1] == 'E' && data[i] == 'R')
            respond = scales::rspError;
    }
    std::int32_t weight = 0;
    char16_t status = 0;
    for (std::size_t i = 0; i + scales::WeightRecordSize <= n; ++i) {
        if (data[i] != 'W' || std::find(data + i + 1, data + i + scales::WeightRecordSize, 'W') != data + i + scales::WeightRecordSize)
            continue;
        std::int32_t v = 0;
        for (int d = 3; d <= 8; ++d)
            v = v * 10 + (data[i + d] & 0x0F);
        weight = data[i + 2] == '-' ? -v : v;
        status = data[i + 1];
        i += scales::WeightRecordSize - 1;
    }
    FUZZ_CHECK(Observed(whole) == std::tuple(respond, weight, status, status == u'S'));
}

void CheckRenderers(const std::uint8_t* data, std::uint16_t n)
{
    std::string send;
    for (std::uint16_t i = 0; i < n; ++i)
        send += {HexDigit[data[i] >> 4], HexDigit[data[i] & 15], ' '};
    FUZZ_CHECK(scales::SendBufferLine(data, n) == send);

    // Hex: 16 bytes a line, a second space after the 8th and the 16th.
    const auto hex = scales::HexLogLines(data, n);
    FUZZ_CHECK(hex.size() == (n + 15u) / 16);
    for (std::size_t l = 0; l < hex.size(); ++l) {
        std::string want;
        for (std::size_t i = l * 16; i < std::min<std::size_t>(n, l * 16 + 16); ++i) {
            want += {HexDigit[data[i] >> 4], HexDigit[data[i] & 15], ' '};
            if (i % 8 == 7)
                want += ' ';
        }
        FUZZ_CHECK(hex[l] == want);
    }

    // Text: the bytes without CR, cut at each LF.
    std::string plain;
    for (std::uint16_t i = 0; i < n; ++i)
        if (data[i] != '\r')
            plain += char(data[i]);
    std::string joined;
    for (const std::string& line : scales::TextLogLines(data, n)) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        joined += line + '\n';
    }
    if (!plain.empty() && plain.back() != '\n')
        joined.pop_back();
    FUZZ_CHECK(joined == plain);
    FUZZ_CHECK(scales::ChunkLogLines(data, n, true) == hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A received chunk is at most 65535 bytes long.
    const auto n = std::uint16_t(std::min<std::size_t>(size, 0xFFFF));
    CheckParser(data, n);
    CheckRenderers(data, n);
    return 0;
}
