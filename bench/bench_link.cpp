// End-to-end receive path: module-sim floods a pseudo-terminal with weight
// records, TComm gathers them into chunks on the event loop, TCommThread
// parses every chunk and hands it to a view that renders the log lines as the
// window does with DEBUG ticked, while the monitor thread runs beside it.
//
//   Flood/0       as fast as the pseudo-terminal carries: bytes/s the console takes
//   Flood/115200  the fastest real line: the console's CPU share (cpu_share)
#include "EventLoop.h"
#include "Fakes.h"
#include "TrafficRendering.h"
#include "uCommThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>

namespace {

class TRenderingView : public ICommView {
public:
    bool DebugChecked() const override { return true; }
    bool RecHexChecked() const override { return true; }
    void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) override
    {
        Lines += scales::ChunkLogLines(buffer, len, bHex).size();
    }
    void ShowWeight(char16_t, std::int32_t) override {}

    std::int64_t Lines = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Flood(benchmark::State& state)
{
    const int baud = int(state.range(0));
    QProcess sim;
    sim.start(QStringLiteral(MODULE_SIM), {"--flood", "--baud", QString::number(baud), "--load", "1500"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        state.SkipWithError("module-sim did not start");
        return;
    }
    const QString port = QString::fromLocal8Bit(sim.readLine().trimmed());

    TRenderingView view;
    TCommThread link(&view, std::make_unique<TSilentSound>());
    std::int64_t bytes = 0;
    std::int64_t chunks = 0;
    link.Com().OnReceiveData = [&](TComm* sender, const std::uint8_t* buffer, std::uint16_t length) {
        bytes += length;
        ++chunks;
        link.CommReceiveData(sender, buffer, length);
    };
    link.StartComm(port, baud > 0 ? baud : 115200);

    // Each iteration runs the event loop for a fixed time; the figures are
    // what arrived in it.
    constexpr int SliceMs = 250;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        Idle(SliceMs);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += CpuSeconds() - cpuBefore;
    }
    link.StopComm();
    link.Terminate();
    sim.write("quit\n");
    if (!sim.waitForFinished(5000))
        sim.kill();

    state.SetBytesProcessed(bytes);
    state.counters["chunk_bytes"] = chunks ? double(bytes) / double(chunks) : 0.0;
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0.0;
    state.counters["records_per_s"] = wall > 0 ? double(bytes) / 11.0 / wall : 0.0;
}
BENCHMARK(BM_Flood)->Arg(0)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
