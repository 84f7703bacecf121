// CPU share of the weight trend window at the fastest real line: about 1,050
// records a second (115200 baud, 11 bytes each).
//
//   Feed                  readings fed in 10 ms chunks with one receive time,
//                         as the link delivers them, to nothing (the baseline)
//   Window/span/record    the same into the shown window, span 0 = 10 s,
//                         1 = 60 s, 2 = 10 min, filled up front (the 10 min
//                         span draws from 630,000 readings); record 1 also
//                         writes the CSV recording
//   Hidden/record         the window closed: buffer (and recording) only
//   Redraw/span           one redraw and the repaint of the plot
//   Console/trend         end to end: module-sim --flood at 115200 baud into
//                         the main window (DEBUG unticked, so the log adds
//                         nothing), the port opened as an operator does;
//                         trend 1 also opens the trend window (span 60 s)
//
// cpu_share is CPU seconds over wall seconds of the whole process; the
// window's extra share is its cpu_share less that of Feed (or Console/0).
//
//   bench_trend --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "BenchSupport.h"
#include "Fakes.h"
#include "TrendHost.h"
#include "UniMain.h"
#include "UniTrend.h"
#include "uCommThread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono;
using scales::TReading;

constexpr double RecordsPerSecond = 115200.0 / 10 / 11;
constexpr int ChunkMs = 10;
constexpr int SliceMs = 1000;

// A load wandering by a few divisions, now and then unstable.
TReading Synthetic(std::int64_t n)
{
    const std::int32_t weight = 15000 + std::int32_t((n * 7919) % 23) - 11;
    const char16_t status = n % 97 == 0 ? u'U' : u'S';
    return {status, weight, status == u'S'};
}

using TListener = std::function<void(const TReading&, system_clock::time_point)>;

// Feeds listener at the line rate for the benchmark's iterations, one chunk
// every ChunkMs, and reports the process's CPU share.
void Run(benchmark::State& state, const TListener& listener, const TfrmTrend* window)
{
    std::int64_t n = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(ChunkMs);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const auto now = system_clock::now();
        const auto due = std::int64_t(double(sinceStart.nsecsElapsed()) / 1e9 * RecordsPerSecond);
        for (; n < due; ++n)
            listener(Synthetic(n), now);
    });
    feed.start();

    const std::uint64_t redrawsBefore = window ? window->Redraws() : 0;
    state.counters["cpu_share"] = EventLoopCpuShare(state, SliceMs);
    const double wall = double(state.iterations()) * SliceMs / 1000.0;
    feed.stop();
    state.counters["records_per_s"] = double(n) / (double(sinceStart.nsecsElapsed()) / 1e9);
    if (window)
        state.counters["redraws_per_s"] = double(window->Redraws() - redrawsBefore) / wall;
}

std::unique_ptr<TfrmTrend> NewWindow(const QString& recordPath)
{
    TTrendEnv env;
    auto dialogs = std::make_unique<TRecordingDialogs>();
    dialogs->SavePath = recordPath;
    env.Dialogs = std::move(dialogs);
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
    QTemporaryDir dir;
    auto window = NewWindow(dir.filePath(QStringLiteral("bench.csv")));
    window->SetSpan(span);
    window->show();
    Prefill(*window, SpanSeconds(span));
    if (state.range(1) != 0)
        window->btnRecordClick();
    QCoreApplication::processEvents();
    TfrmTrend* w = window.get();
    Run(state, [w](const TReading& r, system_clock::time_point t) { w->AddReading(r, t); }, w);
    state.counters["points"] = double(w->LinePoints().size());
}

void BM_Hidden(benchmark::State& state)
{
    QTemporaryDir dir;
    auto window = NewWindow(dir.filePath(QStringLiteral("bench.csv")));
    if (state.range(0) != 0)
        window->btnRecordClick();
    TfrmTrend* w = window.get();
    Run(state, [w](const TReading& r, system_clock::time_point t) { w->AddReading(r, t); }, w);
}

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

void BM_Console(benchmark::State& state)
{
    QProcess sim;
    const QString port = StartFlood(sim, QStringLiteral(MODULE_SIM), 115200);
    if (port.isEmpty()) {
        state.SkipWithError("module-sim did not start");
        return;
    }
    {
        TfrmMain window(nullptr, TestFormEnv());
        window.show();
        window.findChild<QCheckBox*>("chkDebug")->setChecked(false);
        window.findChild<QComboBox*>("ComboPort")->setEditText(port);
        window.findChild<QComboBox*>("ComboBaudRate")->setCurrentText("115200");
        window.findChild<QAbstractButton*>("btnStartCom")->click();
        std::int64_t readings = 0;
        CommThread->AddReadingListener([&](const TReading&, system_clock::time_point) { ++readings; });
        if (state.range(0) != 0) {
            window.Trend().Open();
            window.Trend().Window()->SetSpan(TfrmTrend::spn60s);
        }
        Idle(500);
        if (!window.ComOpened()) {
            state.SkipWithError("the window did not open the port");
        } else {
            const std::int64_t before = readings;
            state.counters["cpu_share"] = EventLoopCpuShare(state, SliceMs);
            const double wall = double(state.iterations()) * SliceMs / 1000.0;
            state.counters["records_per_s"] = double(readings - before) / wall;
        }
        CommThread->StopComm();
    }
    CommThread.reset();
    StopFlood(sim);
}

BENCHMARK(BM_Feed)->Name("Feed")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Window)
    ->Name("Window")
    ->ArgNames({"span", "record"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Hidden)->Name("Hidden")->ArgName("record")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Redraw)->Name("Redraw")->ArgName("span")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Console)->Name("Console")->ArgName("trend")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    return BenchMain(argc, argv);
}
