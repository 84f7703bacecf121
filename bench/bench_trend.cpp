// CPU share of the weight trend window at the fastest real line: about 1,050
// records a second (115200 baud, 11 bytes each) fed as the link delivers
// them, in chunks with one receive time, while the window is shown and
// redraws itself on its own timer. The span is filled up front, so the
// 10 min span draws from its full 630,000 readings.
//
//   Feed                  the feeding loop alone (the baseline)
//   Window/span/record    shown window, span 0 = 10 s, 1 = 60 s, 2 = 10 min;
//                         record 1 also writes the CSV recording
//   Hidden/record         the window closed: buffer (and recording) only
//   Redraw/span           one redraw and repaint of the plot (time per frame)
//
// cpu_share is CPU seconds over wall seconds of the whole process; the
// window's extra share is its cpu_share minus the Feed baseline's.
//
//   bench_trend --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "Dialogs.h"
#include "UniTrend.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QGraphicsView>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono;
using scales::TReading;

constexpr double RecordsPerSecond = 115200.0 / 10 / 11;
constexpr int ChunkMs = 10;
constexpr int SliceMs = 1000;

class TNoDialogs final : public IDialogs {
public:
    void ShowMessage(const QString&) override {}
    std::optional<QString> InputPassword(const QString&) override { return std::nullopt; }
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A settling, then wandering load with a status now and then other than stable.
TReading Synthetic(std::int64_t n)
{
    const std::int32_t weight = 15000 + std::int32_t((n * 7919) % 23) - 11;
    const char16_t status = n % 97 == 0 ? u'U' : u'S';
    return {status, weight, status == u'S'};
}

using TListener = std::function<void(const TReading&, system_clock::time_point)>;

// Feeds listener at the line rate for the benchmark's iterations, one chunk
// every ChunkMs, and reports the process's CPU share.
void Run(benchmark::State& state, const TListener& listener, TfrmTrend* window)
{
    std::int64_t n = 0;
    double due = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(ChunkMs);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const auto now = system_clock::now();
        due = double(sinceStart.nsecsElapsed()) / 1e9 * RecordsPerSecond;
        for (; n < std::int64_t(due); ++n)
            listener(Synthetic(n), now);
    });
    feed.start();

    double cpu = 0;
    double wall = 0;
    const std::uint64_t redrawsBefore = window ? window->Redraws() : 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(SliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += CpuSeconds() - cpuBefore;
    }
    feed.stop();
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0.0;
    state.counters["records_per_s"] = double(n) / (double(sinceStart.nsecsElapsed()) / 1e9);
    if (window)
        state.counters["redraws_per_s"] = double(window->Redraws() - redrawsBefore) / wall;
}

std::unique_ptr<TfrmTrend> NewWindow(const QString& recordPath)
{
    TTrendEnv env;
    env.AskSavePath = [recordPath](const QString&) { return recordPath; };
    env.Dialogs = std::make_unique<TNoDialogs>();
    auto window = std::make_unique<TfrmTrend>(std::move(env));
    window->SetPortOpen(true);
    return window;
}

seconds SpanSeconds(TfrmTrend::TSpan span)
{
    return span == TfrmTrend::spn10s ? seconds(10) : span == TfrmTrend::spn60s ? seconds(60) : seconds(600);
}

// The span as it stands after the window has been fed at the line rate for it.
void Prefill(TfrmTrend& window, seconds span)
{
    const auto now = system_clock::now();
    const auto count = std::int64_t(double(span.count()) * RecordsPerSecond);
    for (std::int64_t i = 0; i < count; ++i)
        window.AddReading(Synthetic(i), now - span + nanoseconds(std::int64_t(double(i) * 1e9 / RecordsPerSecond)));
}

void BM_Feed(benchmark::State& state)
{
    std::int64_t sink = 0;
    Run(state, [&](const TReading& r, system_clock::time_point) { sink += r.Weight; }, nullptr);
    benchmark::DoNotOptimize(sink);
}

void BM_Window(benchmark::State& state)
{
    const auto span = TfrmTrend::TSpan(state.range(0));
    const bool record = state.range(1) != 0;
    QTemporaryDir dir;
    auto window = NewWindow(dir.filePath(QStringLiteral("bench.csv")));
    window->SetSpan(span);
    window->show();
    Prefill(*window, SpanSeconds(span));
    if (record)
        window->btnRecordClick();
    QCoreApplication::processEvents();
    TfrmTrend* w = window.get();
    Run(state, [w](const TReading& r, system_clock::time_point t) { w->AddReading(r, t); }, w);
    state.counters["points"] = double(w->LinePoints().size());
}

void BM_Hidden(benchmark::State& state)
{
    const bool record = state.range(0) != 0;
    QTemporaryDir dir;
    auto window = NewWindow(dir.filePath(QStringLiteral("bench.csv")));
    if (record)
        window->btnRecordClick();
    TfrmTrend* w = window.get();
    Run(state, [w](const TReading& r, system_clock::time_point t) { w->AddReading(r, t); }, w);
}

BENCHMARK(BM_Feed)->Name("Feed")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Window)
    ->Name("Window")
    ->ArgNames({"span", "record"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Hidden)
    ->Name("Hidden")
    ->ArgNames({"record"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One redraw and the repaint of the plot it asks for, on a full span; the
// window's timer does this RedrawIntervalMs apart.
void BM_Redraw(benchmark::State& state)
{
    const auto span = TfrmTrend::TSpan(state.range(0));
    QTemporaryDir dir;
    auto window = NewWindow(dir.filePath(QStringLiteral("bench.csv")));
    window->SetSpan(span);
    window->show();
    Prefill(*window, SpanSeconds(span));
    QCoreApplication::processEvents();
    QWidget* plot = window->findChild<QGraphicsView*>()->viewport();
    for (auto _ : state) {
        window->Redraw();
        plot->repaint();
    }
}
BENCHMARK(BM_Redraw)->Name("Redraw")->ArgName("span")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
