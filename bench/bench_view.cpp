// Cost of the traffic view: TfrmMain::ShowBuffer per received chunk, in hex
// and as text, against appending the same lines one appendPlainText at a
// time; and the same on a log that already holds 100,000 lines, followed at
// its end or scrolled back to its top.
//
//   bench_view --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "Fakes.h"
#include "TrafficRendering.h"
#include "UniMain.h"
#include "WeightRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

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

QPlainTextEdit& Memo()
{
    return *Window().findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

// The way the log was first written: one appendPlainText per line.
void ShowBufferPerLine(const std::uint8_t* buffer, std::uint16_t len, bool bHex)
{
    QPlainTextEdit& memo = Memo();
    for (const std::string& line : scales::ChunkLogLines(buffer, len, bHex)) {
        const auto nul = line.find('\0');
        memo.appendPlainText(QLatin1String(line.data(), qsizetype(nul == std::string::npos ? line.size() : nul)));
    }
}

enum TLog { FreshLog, LargeLogAtEnd, LargeLogAtTop };
constexpr int LargeLogLines = 100000;
// The log is rebuilt after this many appended lines, so that it neither grows
// without bound over a run nor strays far from the size under test.
constexpr int LinesPerRefill = 20000;

void PrepareLog(TLog log)
{
    QPlainTextEdit& memo = Memo();
    memo.clear();
    if (log != FreshLog) {
        const std::vector<std::uint8_t> bytes = Records(16 * LargeLogLines);
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            Window().ShowBuffer(bytes.data() + at, std::uint16_t(std::min<std::size_t>(4096, bytes.size() - at)), true);
    }
    QCoreApplication::processEvents();
    QScrollBar* bar = memo.verticalScrollBar();
    bar->setValue(log == LargeLogAtTop ? bar->minimum() : bar->maximum());
    QCoreApplication::processEvents();
}

template <bool PerLine>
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
        if (PerLine)
            ShowBufferPerLine(bytes.data(), chunk, hex);
        else
            Window().ShowBuffer(bytes.data(), chunk, hex);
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
    Memo().clear();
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
BENCHMARK(BM_Log<true>)->Name("PerLineAppend")->Apply([](auto* b) { Args(b, true); });

}  // namespace

int main(int argc, char** argv)
{
    // A window without a display: the offscreen platform unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    TfrmMain window(nullptr, TestFormEnv());
    window.show();
    QCoreApplication::processEvents();
    TheWindow = &window;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheWindow = nullptr;
    return 0;
}
