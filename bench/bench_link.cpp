// End-to-end receive path: module-sim floods a pseudo-terminal with weight
// records, TComm gathers them into chunks, TCommThread
// parses every chunk and hands it to a view that renders the log lines as the
// window does with DEBUG ticked, while the monitor thread runs beside it.
//
//   Flood/0             module-sim unpaced: bytes/s the console takes
//   Flood/115200        the fastest real line: the link's CPU share (cpu_share)
//   FloodWindow/baud:0/debug:1       the same into the window, shown, its log
//   FloodWindow/baud:115200/debug:1  following the end with DEBUG and HEX ticked
//                                    as at start: the console's CPU share for
//                                    receiving and logging, and its memory
//   FloodWindow/baud:115200/debug:0  DEBUG unticked: the same without the log
//   WeightShown         10 records a second, each with a new weight, into the
//                       window: the time from a record's bytes on the line to
//                       the weight label's paint that shows it (latency_ms_*),
//                       and the records whose weight was never shown because
//                       a newer one came first (skipped_pct)
//   Flood/-1, FloodWindow/baud:-1/debug:1
//                       unpaced by a writer thread of this process instead of
//                       module-sim, whose pace (about 2 MB/s) is otherwise the
//                       limit: the intake in bytes/s and the memory per byte
//                       taken in (rss_B_per_byte); cpu_share counts the writer
#include "BenchSupport.h"
#include "Fakes.h"
#include "NullCommView.h"
#include "PtyModule.h"
#include "TrafficRendering.h"
#include "UniMain.h"
#include "WeightRecord.h"
#include "uCommThread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Weight records into a pseudo-terminal as fast as it takes them.
class TPtyFlood {
public:
    TPtyFlood() : FWriter([this] { Run(); }) {}
    ~TPtyFlood()
    {
        FStop = true;
        FWriter.join();
    }
    TPtyFlood(const TPtyFlood&) = delete;
    TPtyFlood& operator=(const TPtyFlood&) = delete;

    QString Path() const { return FPty.SlavePath(); }

private:
    void Run()
    {
        QByteArray block;
        for (int i = 0; block.size() < 64 * 1024; ++i)
            block += WeightRecord('S', 1500 + i % 3);
        for (qsizetype at = 0; !FStop;) {
            const ssize_t n = ::write(FPty.MasterFd(), block.constData() + at, size_t(block.size() - at));
            if (n > 0) {
                at = (at + n) % block.size();
                continue;
            }
            pollfd p{FPty.MasterFd(), POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }

    TPtyModule FPty;
    std::atomic<bool> FStop{false};
    std::thread FWriter;
};

// The flood for baud (see above): module-sim's, or for -1 the writer's.
struct TFlood {
    QProcess Sim;
    std::unique_ptr<TPtyFlood> Writer;

    QString Start(int baud)
    {
        if (baud >= 0)
            return StartFlood(Sim, QStringLiteral(MODULE_SIM), baud);
        Writer = std::make_unique<TPtyFlood>();
        return Writer->Path();
    }
    void Stop()
    {
        if (Writer)
            Writer.reset();
        else
            StopFlood(Sim);
    }
};

class TRenderingView : public TNullCommView {
public:
    bool DebugChecked() const override { return true; }
    bool RecHexChecked() const override { return true; }
    void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) override
    {
        Lines += scales::ChunkLogLines(buffer, len, bHex).size();
    }

    std::int64_t Lines = 0;
};

// Each iteration runs the event loop for a fixed time; the figures are
// what arrived in it.
constexpr int SliceMs = 250;

void BM_Flood(benchmark::State& state)
{
    const int baud = int(state.range(0));
    TFlood flood;
    const QString port = flood.Start(baud);
    if (port.isEmpty()) {
        state.SkipWithError("module-sim did not start");
        return;
    }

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
    Idle(200);
    const std::int64_t bytesBefore = bytes;
    const double rss = ResidentBytes();
    const double share = EventLoopCpuShare(state, SliceMs);
    const double wall = double(state.iterations()) * SliceMs / 1000.0;
    const double taken = double(bytes - bytesBefore);
    if (taken > 10e6)
        state.counters["rss_B_per_byte"] = (ResidentBytes() - rss) / taken;
    link.StopComm();
    link.Terminate();
    flood.Stop();

    state.SetBytesProcessed(bytes);
    state.counters["chunk_bytes"] = chunks ? double(bytes) / double(chunks) : 0.0;
    state.counters["cpu_share"] = share;
    state.counters["records_per_s"] = double(bytes) / 11.0 / wall;
}
BENCHMARK(BM_Flood)->Arg(0)->Arg(115200)->Arg(-1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The window opens the port as an operator does: the path typed into the
// port box, 115200 picked, the port button pressed.
void BM_FloodWindow(benchmark::State& state)
{
    const int baud = int(state.range(0));
    const bool bDebug = state.range(1) != 0;
    TFlood flood;
    const QString port = flood.Start(baud);
    if (port.isEmpty()) {
        state.SkipWithError("module-sim did not start");
        return;
    }
    {
        TfrmMain window(nullptr, TestFormEnv());
        window.show();
        window.findChild<QCheckBox*>("chkDebug")->setChecked(bDebug);
        Idle(100);
        window.findChild<QComboBox*>("ComboPort")->setEditText(port);
        window.findChild<QComboBox*>("ComboBaudRate")->setCurrentText("115200");
        window.findChild<QAbstractButton*>("btnStartCom")->click();
        Idle(500);
        if (!window.ComOpened()) {
            state.SkipWithError("the window did not open the port");
        } else {
            const std::uint64_t before = window.Log().Store().ReceivedBytes();
            const double rss = ResidentBytes();
            const double share = EventLoopCpuShare(state, SliceMs);
            const auto logged = double(window.Log().Store().ReceivedBytes() - before);
            const double wall = double(state.iterations()) * SliceMs / 1000.0;
            state.counters["cpu_share"] = share;
            state.counters["logged_bytes_per_s"] = logged / wall;
            // Over a few seconds at line rate the first allocations of the
            // drawing outweigh the log; bench_log has the long run.
            if (logged > 10e6)
                state.counters["rss_B_per_byte"] = (ResidentBytes() - rss) / logged;
        }
        CommThread->StopComm();
    }
    CommThread.reset();
    flood.Stop();
}
BENCHMARK(BM_FloodWindow)
    ->ArgNames({"baud", "debug"})
    ->Args({0, 1})
    ->Args({115200, 1})
    ->Args({115200, 0})
    ->Args({-1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Paints of the weight label, each matched to the record whose weight it shows.
class TShownWatch : public QObject {
public:
    using TClock = std::chrono::steady_clock;
    explicit TShownWatch(QLabel* label) : FLabel(label) { label->installEventFilter(this); }

    std::map<int, TClock::time_point> Sent;
    std::vector<double> LatenciesMs;
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FLabel || event->type() != QEvent::Paint)
            return false;
        bool ok = false;
        const int weight = FLabel->text().mid(1).toInt(&ok);
        const auto it = Sent.find(weight);
        if (!ok || it == Sent.end())
            return false;
        LatenciesMs.push_back(std::chrono::duration<double, std::milli>(TClock::now() - it->second).count());
        ++Shown;
        Sent.erase(Sent.begin(), std::next(it));  // older ones will not be shown now
        return false;
    }

private:
    QLabel* FLabel;
};

void BM_WeightShown(benchmark::State& state)
{
    TPtyModule pty;
    {
        TfrmMain window(nullptr, TestFormEnv());
        window.show();
        Idle(100);
        window.findChild<QComboBox*>("ComboPort")->setEditText(pty.SlavePath());
        window.findChild<QAbstractButton*>("btnStartCom")->click();
        Idle(300);
        if (!window.ComOpened()) {
            state.SkipWithError("the window did not open the port");
        } else {
            TShownWatch watch(window.findChild<QLabel*>("lblWeight"));
            int weight = 1000;
            int sent = 0;
            QTimer module;
            module.setTimerType(Qt::PreciseTimer);
            QObject::connect(&module, &QTimer::timeout, [&] {
                ++weight;
                ++sent;
                watch.Sent[weight] = TShownWatch::TClock::now();
                pty.Send(WeightRecord('S', weight));
            });
            // When the window's thread parses each record: the hand-over's share.
            std::vector<double> parsed;
            const std::uint64_t listener = CommThread->AddReadingListener([&](const scales::TReading& r, auto) {
                const auto it = watch.Sent.find(r.Weight);
                if (it != watch.Sent.end())
                    parsed.push_back(std::chrono::duration<double, std::milli>(TShownWatch::TClock::now() - it->second).count());
            });
            module.start(100);
            for (auto _ : state) {
                QElapsedTimer clock;
                clock.start();
                Idle(1000);
                state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            }
            module.stop();
            CommThread->RemoveReadingListener(listener);
            std::sort(parsed.begin(), parsed.end());
            if (!parsed.empty())
                state.counters["parsed_ms_median"] = parsed[parsed.size() / 2];
            std::vector<double> l = watch.LatenciesMs;
            std::sort(l.begin(), l.end());
            if (!l.empty()) {
                state.counters["latency_ms_median"] = l[l.size() / 2];
                state.counters["latency_ms_p95"] = l[std::min(l.size() - 1, l.size() * 95 / 100)];
                state.counters["latency_ms_max"] = l.back();
            }
            state.counters["skipped_pct"] = sent > 0 ? 100.0 * double(sent - watch.Shown) / sent : 0;
        }
        CommThread->StopComm();
    }
    CommThread.reset();
}
BENCHMARK(BM_WeightShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
    return BenchMain(argc, argv);
}
