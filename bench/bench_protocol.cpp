// Parser and rendering throughput over a stream shaped like a module's output:
// weight records at the line rate, an acknowledgement now and then, and noise.
#include "ReplyParser.h"
#include "TrafficRendering.h"
#include "WeightRecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a repeatable mix from a fixed seed: r below 3 (3 in 100) gives 'O' then 'K' (7 in 8) or
// 'R'; r of 3 or 4 gives five random bytes; anything else gives one weight record.
std::vector<std::uint8_t> ModuleStream(std::size_t size)
{
    std::mt19937 rng(42);
    std::vector<std::uint8_t> out;
    // The last piece may push past size, and the spare room keeps that from reallocating.
    out.reserve(size + 32);
    // Indexed by rng() % 9, so the status is 'S' six times in nine, 'U' twice and 'O' once.
    const char statuses[] = "SSSSSSUUO";
    while (out.size() < size) {
        const unsigned r = rng() % 100;
        if (r < 3) {
            out.push_back('O');
            out.push_back(rng() % 8 ? 'K' : 'R');
        } else if (r < 5) {
            for (int i = 0; i < 5; ++i)
                out.push_back(std::uint8_t(rng()));
        } else {
            // Weights run from -1000 to 298999.
            const int w = int(rng() % 300000) - 1000;
            const QByteArray record = WeightRecord(statuses[rng() % 9], w);
            out.insert(out.end(), record.begin(), record.end());
        }
    }
    // Cutting back to size can end the stream partway through a record or acknowledgement.
    out.resize(size);
    return out;
}

// Chunks as the port delivers them: cut at gaps, here every 64 to 4096 bytes.
void BM_Parse(benchmark::State& state)
{
    const auto stream = ModuleStream(1 << 20);
    const std::size_t chunk = std::size_t(state.range(0));
    // The parser lives across iterations, so whatever it holds at one pass's end carries into the
    // next.
    scales::TReplyParser parser;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - at);
            // The chunk is at most 4096, so n fits the 16-bit length.
            parser.Parse(stream.data() + at, std::uint16_t(n));
        }
        benchmark::DoNotOptimize(parser.Latest().Weight);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_Parse)->Arg(11)->Arg(64)->Arg(4096);

void BM_RenderHex(benchmark::State& state)
{
    const auto stream = ModuleStream(4096);
    // Only the first n bytes of the 4096-byte stream are rendered, here 11 or all 4096.
    const auto n = std::uint16_t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(scales::HexLogLines(stream.data(), n));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * n);
}
BENCHMARK(BM_RenderHex)->Arg(11)->Arg(4096);

void BM_RenderText(benchmark::State& state)
{
    const auto stream = ModuleStream(4096);
    const auto n = std::uint16_t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(scales::TextLogLines(stream.data(), n));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * n);
}
BENCHMARK(BM_RenderText)->Arg(11)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
