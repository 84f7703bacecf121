// Cost of the traffic log in the window: TfrmMain::ShowBuffer per received
// chunk, in hex and as text, alone and with the screen drawn after it (the
// most a chunk can cost, as if every chunk were drawn); on a fresh log and on
// one that already holds 100,000 lines, followed at its end or scrolled back
// to its top.
//
//   bench_view --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchSupport.h"
#include "Fakes.h"
#include "TrafficRendering.h"
#include "UniMain.h"
#include "WeightRecord.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stable weight records, as a module streams them.
std::vector<std::uint8_t> Records(std::size_t size)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; out.size() < size; ++i) {
        const QByteArray record = WeightRecord('S', (i * 37) % 300000);
        out.insert(out.end(), record.begin(), record.end());
    }
    out.resize(size);
    return out;
}

// One window for the whole run, shown as the operator sees it; made in main
// once the application object exists.
TfrmMain* TheWindow = nullptr;

TfrmMain& Window()
{
    return *TheWindow;
}

TTrafficView& Memo()
{
    return *Window().findChild<TTrafficView*>(QStringLiteral("Memo1"));
}

enum TLog { FreshLog, LargeLogAtEnd, LargeLogAtTop };
constexpr int LargeLogLines = 100000;
// The log is rebuilt after this many appended lines, so that it does not grow
// without bound over a run; seldom, as the pause around a rebuild costs more
// than an append and would be counted in part.
constexpr int LinesPerRefill = 1000000;

void PrepareLog(TLog log)
{
    TTrafficView& memo = Memo();
    memo.Clear();
    if (log != FreshLog) {
        const std::vector<std::uint8_t> bytes = Records(16 * LargeLogLines);
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            Window().ShowBuffer(bytes.data() + at, std::uint16_t(std::min<std::size_t>(4096, bytes.size() - at)), true);
    }
    if (log == LargeLogAtTop)
        memo.ScrollToLine(0);
    else
        memo.ScrollToEnd();
    QCoreApplication::processEvents();
}

template <bool Draw>
void BM_Log(benchmark::State& state)
{
    const auto chunk = std::uint16_t(state.range(0));
    const bool hex = state.range(1) != 0;
    const auto log = TLog(state.range(2));
    const std::vector<std::uint8_t> bytes = Records(chunk);
    const auto linesPerChunk = int(scales::ChunkLogLines(bytes.data(), chunk, hex).size());

    PrepareLog(log);
    int added = 0;
    for (auto _ : state) {
        Window().ShowBuffer(bytes.data(), chunk, hex);
        if (Draw)
            Memo().viewport()->repaint();
        added += linesPerChunk;
        if (added >= LinesPerRefill) {
            state.PauseTiming();
            PrepareLog(log);
            added = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * chunk);
    state.counters["lines/chunk"] = linesPerChunk;
    Memo().Clear();
}

void Args(benchmark::internal::Benchmark* b, bool largeLogs)
{
    b->ArgNames({"chunk", "hex", "log"});
    for (int log : {FreshLog, LargeLogAtEnd, LargeLogAtTop}) {
        if (log != FreshLog && !largeLogs)
            continue;
        for (int chunk : {4096, 11})
            for (int hex : {1, 0})
                b->Args({chunk, hex, log});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Log<false>)->Name("ShowBuffer")->Apply([](auto* b) { Args(b, true); });
BENCHMARK(BM_Log<true>)->Name("ShowBufferAndDraw")->Apply([](auto* b) { Args(b, true); });

}  // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<TfrmMain> window;
    return BenchMain(
        argc, argv,
        [&] {
            window = std::make_unique<TfrmMain>(nullptr, TestFormEnv());
            window->show();
            QCoreApplication::processEvents();
            TheWindow = window.get();
        },
        [&] {
            TheWindow = nullptr;
            window.reset();
        });
}
