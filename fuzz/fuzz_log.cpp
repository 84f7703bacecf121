// Received bytes into the traffic log store, cut into chunks and HEX states
// taken from the data, in blocks small enough to seal and compress often:
// every line read back (while appending and after) is the renderer's line up
// to its NUL, the raw bytes and the whole text come back as they went in,
// and a find of bytes from the data lands on where they are shown.
#include "FuzzCheck.h"
#include "LogStore.h"
#include "TrafficRendering.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each byte the code unit of the same value.
std::u16string Latin1(std::string_view s)
{
    std::u16string out;
    for (char c : s)
        out.push_back(char16_t(std::uint8_t(c)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    scales::TLogStore::TOptions options;
    options.BlockSize = 64 + data[0] % 4 * 64;
    scales::TLogStore store(options);
    const auto at = scales::TLogClock::now();

    // The first byte picks the block size, the rest is cut at the bytes that
    // say where: each chunk's first byte gives its length (1 to 32) and HEX state.
    std::vector<std::u16string> lines;
    std::string raw;
    std::size_t i = 1;
    scales::TLogLine line;
    while (i < size) {
        const std::uint8_t pick = data[i];
        const std::size_t n = std::min<std::size_t>(pick % 32 + 1, size - i);
        const bool bHex = pick & 0x80;
        store.Append(data + i, n, bHex, at);
        raw.append(reinterpret_cast<const char*>(data + i), n);
        for (const std::string& l : scales::ChunkLogLines(data + i, std::uint16_t(n), bHex))
            lines.push_back(Latin1(scales::ShownLogText(l)));
        FUZZ_CHECK(store.LineCount() == lines.size());
        if (!lines.empty()) {
            FUZZ_CHECK(store.Line(lines.size() - 1, line) && line.Text == lines.back());
        }
        i += n;
    }
    FUZZ_CHECK(store.ReceivedBytes() == raw.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        FUZZ_CHECK(store.Line(k, line) && line.Text == lines[k]);

    scales::TLogSnapshot snapshot = store.Snapshot();
    std::string back;
    FUZZ_CHECK(snapshot.WriteRaw([&](std::string_view s) {
        back.append(s);
        return true;
    }) == scales::TLogWork::Done);
    FUZZ_CHECK(back == raw);

    std::string text;
    std::string want;
    for (const std::u16string& l : lines) {
        scales::AppendUtf8(want, l);
        want.push_back('\n');
    }
    FUZZ_CHECK(snapshot.WriteText({}, {lines.size(), 0}, false, [&](std::string_view s) {
        text.append(s);
        return true;
    }) == scales::TLogWork::Done);
    FUZZ_CHECK(text == want);

    // Bytes that are in the log are found, on a shown line or just past the
    // last, and the match before the end is found backwards too.
    scales::TLogQuery q;
    q.bBytes = true;
    const std::size_t from = data[0] % raw.size();
    q.Bytes.assign(raw.begin() + std::ptrdiff_t(from), raw.begin() + std::ptrdiff_t(std::min(raw.size(), from + 3)));
    const scales::TLogFound forward = snapshot.Find(q, {}, false, false);
    FUZZ_CHECK(!forward.bCancelled);
    FUZZ_CHECK(forward.Match.has_value());
    FUZZ_CHECK(forward.Match->From <= forward.Match->To);
    const scales::TLogPos end{lines.size(), 0};
    FUZZ_CHECK(forward.Match->To.Line < lines.size() || forward.Match->To == end);
    if (forward.Match->From < end) {
        const scales::TLogFound backward = snapshot.Find(q, end, true, false);
        FUZZ_CHECK(backward.Match.has_value() && forward.Match->From <= backward.Match->From);
    }

    // Going on from each match's first byte reaches every occurrence in
    // order, both ways, however many share one shown place.
    // raw holds chars, signed here: compared as the bytes they are, or a
    // query byte from 0x80 up would never match its own source.
    const auto sameByte = [](std::uint8_t a, char b) { return a == std::uint8_t(b); };
    std::vector<std::uint64_t> where;
    for (std::size_t k = 0; k + q.Bytes.size() <= raw.size() && where.size() < 64; ++k)
        if (std::equal(q.Bytes.begin(), q.Bytes.end(), raw.begin() + std::ptrdiff_t(k), sameByte))
            where.push_back(k);
    FUZZ_CHECK(!where.empty());
    FUZZ_CHECK(forward.Byte && *forward.Byte == where.front());
    scales::TLogFound step = forward;
    for (std::size_t k = 1; k < where.size(); ++k) {
        step = snapshot.Find(q, {}, false, false, {}, *step.Byte + 1);
        FUZZ_CHECK(step.Match && step.Byte && *step.Byte == where[k]);
    }
    if (where.size() < 64) {
        FUZZ_CHECK(!snapshot.Find(q, {}, false, false, {}, *step.Byte + 1).Match);
        step = snapshot.Find(q, {}, true, false, {}, raw.size());
        for (std::size_t k = where.size(); k-- > 0;) {
            FUZZ_CHECK(step.Match && step.Byte && *step.Byte == where[k]);
            step = snapshot.Find(q, {}, true, false, {}, *step.Byte);
        }
        FUZZ_CHECK(!step.Match);
    }
    return 0;
}
