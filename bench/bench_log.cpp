// Cost of the traffic log over an eight-hour shift at 115200 baud (332 MB of
// weight records, in the 117-byte chunks TComm hands over at that rate, HEX
// ticked as at start): resident memory per received byte, the append of one
// chunk and the drawing of one screen on a short log and at the end and the
// middle of that long one, finding over all of it, and the CPU the view
// takes at line rate. Everything goes through TTrafficView, shown at the
// log's place and font in the window.
//
//   bench_log --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   SCALES_BENCH_LOG_MB=332   size of the long log (default 332)
#include "BenchSupport.h"
#include "TrafficView.h"

#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using scales::TLogClock;

constexpr std::size_t ChunkBytes = 117;
// A chunk's time on the line: 10 bits a byte.
constexpr auto ChunkPeriod = std::chrono::microseconds(ChunkBytes * 10 * 1000000 / 115200);

std::size_t LongLogBytes()
{
    const QByteArray mb = qgetenv("SCALES_BENCH_LOG_MB");
    return std::size_t(mb.isEmpty() ? 332 : mb.toLong()) << 20;
}

// Weight records as a module on the bench sends them: a load held for about
// a minute, shown to one or two divisions of noise, a few seconds unstable
// after each change; "W", status, sign, six digits, CR LF.
class TRecords {
public:
    explicit TRecords(std::uint32_t seed) : FRandom(seed) {}

    void Fill(std::vector<std::uint8_t>& out, std::size_t n)
    {
        out.clear();
        while (out.size() < n) {
            if (FPending.empty())
                Next();
            const std::size_t take = std::min(n - out.size(), FPending.size() - FAt);
            out.insert(out.end(), FPending.begin() + std::ptrdiff_t(FAt), FPending.begin() + std::ptrdiff_t(FAt + take));
            FAt += take;
            if (FAt == FPending.size()) {
                FPending.clear();
                FAt = 0;
            }
        }
    }

private:
    void Next()
    {
        constexpr int RecordsPerSecond = 11520 / 11;
        if (FLeft-- <= 0) {
            FLoad = std::uniform_int_distribution<int>(0, 30000)(FRandom);
            FLeft = std::uniform_int_distribution<int>(30, 90)(FRandom) * RecordsPerSecond;
            FUnstable = 3 * RecordsPerSecond;
        }
        const bool bUnstable = FUnstable-- > 0;
        const double noise = std::normal_distribution<double>(0, bUnstable ? 40 : 0.7)(FRandom);
        const long shown = std::lround(FLoad + noise);
        char text[32];
        std::snprintf(text, sizeof text, "W%c%c%06ld\r\n", bUnstable ? 'U' : 'S', shown < 0 ? '-' : '+',
                      std::labs(shown));
        FPending.assign(text, text + 11);
    }

    std::mt19937 FRandom;
    std::vector<std::uint8_t> FPending;
    std::size_t FAt = 0;
    int FLoad = 0;
    int FLeft = 0;
    int FUnstable = 0;
};

// A view as the window has it: the log's size and font, shown.
std::unique_ptr<TTrafficView> MakeView()
{
    auto view = std::make_unique<TTrafficView>();
    QFont f;
    f.setFamilies({"Courier New", "Liberation Mono", "Noto Sans Mono CJK SC"});
    f.setPixelSize(19);
    view->setFont(f);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->resize(1127, 245);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// Feeds bytes in line-rate chunks with their line-rate times; lets the view
// draw now and then as it would while following.
struct TFeeder {
    TLogClock::time_point Now = TLogClock::now();
    std::vector<std::uint8_t> Chunk;

    template <class Source>
    void Feed(TTrafficView& view, Source&& fill, std::size_t bytes)
    {
        for (std::size_t done = 0, n = 0; done < bytes; done += ChunkBytes, ++n) {
            fill(Chunk, ChunkBytes);
            view.AppendChunk(Chunk.data(), Chunk.size(), true, Now);
            Now += ChunkPeriod;
            if (n % 1000 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

// A view with the records it was fed from and where its clock stands.
struct TBenchLog {
    std::unique_ptr<TTrafficView> View;
    TRecords Records{1};
    TFeeder Feeder;
    double BytesPerByte = 0;  // resident memory it took, per received byte
    double Seconds = 0;       // to fill it

    void Fill(std::size_t bytes)
    {
        Feeder.Feed(*View, [&](auto& out, std::size_t n) { Records.Fill(out, n); }, bytes);
    }
};

// The long log, made once for the benchmarks that need it; its making is
// the weight-record memory figure. Gone before the application object.
std::unique_ptr<TBenchLog> TheLongLog;

TBenchLog& LongLog()
{
    std::unique_ptr<TBenchLog>& log = TheLongLog;
    if (!log) {
        log = std::make_unique<TBenchLog>();
        malloc_trim(0);
        const double before = ResidentBytes();
        QElapsedTimer t;
        t.start();
        log->View = MakeView();
        log->Fill(LongLogBytes());
        log->Seconds = double(t.nsecsElapsed()) / 1e9;
        log->BytesPerByte = (ResidentBytes() - before) / double(log->View->Store().ReceivedBytes());
    }
    return *log;
}

void BM_ResidentWeights(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LongLog().View.get());
    const TBenchLog& log = LongLog();
    state.counters["MB"] = double(log.View->Store().ReceivedBytes()) / (1 << 20);
    state.counters["lines"] = double(log.View->LineCount());
    state.counters["rss_B_per_byte"] = log.BytesPerByte;
    state.counters["data_B_per_byte"] =
        double(log.View->Store().DataSize()) / double(log.View->Store().ReceivedBytes());
    state.counters["fill_s"] = log.Seconds;
}
BENCHMARK(BM_ResidentWeights)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ResidentRandom(benchmark::State& state)
{
    std::mt19937 random(2);
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ResidentBytes();
        auto view = MakeView();
        TFeeder feeder;
        feeder.Feed(*view, [&](auto& out, std::size_t n) {
            out.resize(n);
            for (auto& b : out)
                b = std::uint8_t(random());
        }, LongLogBytes());
        state.counters["rss_B_per_byte"] = (ResidentBytes() - before) / double(view->Store().ReceivedBytes());
        state.counters["data_B_per_byte"] = double(view->Store().DataSize()) / double(view->Store().ReceivedBytes());
    }
}

// A log of a few screens.
std::unique_ptr<TBenchLog> ShortLog()
{
    auto log = std::make_unique<TBenchLog>();
    log->View = MakeView();
    log->Fill(1000 * ChunkBytes);
    return log;
}

template <bool Long>
void BM_Append(benchmark::State& state)
{
    const std::unique_ptr<TBenchLog> own = Long ? nullptr : ShortLog();
    TBenchLog& log = Long ? LongLog() : *own;
    TTrafficView& view = *log.View;
    // Chunks made beforehand: the cost is the log's, not the generator's.
    std::vector<std::vector<std::uint8_t>> chunks(4096);
    for (auto& c : chunks)
        log.Records.Fill(c, ChunkBytes);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& c = chunks[i++ % chunks.size()];
        view.AppendChunk(c.data(), c.size(), true, log.Feeder.Now);
        log.Feeder.Now += ChunkPeriod;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * ChunkBytes));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_Append<false>)->Name("Append/short_log")->Iterations(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append<true>)->Name("Append/long_log")->Iterations(200000)->Unit(benchmark::kMicrosecond);

// One screen drawn: at the end, following a chunk that just arrived; in the
// middle, after a jump to a place not drawn before (blocks decompressed and
// lines laid out anew).
template <bool Long, bool Middle>
void BM_Draw(benchmark::State& state)
{
    const std::unique_ptr<TBenchLog> own = Long ? nullptr : ShortLog();
    TBenchLog& log = Long ? LongLog() : *own;
    TTrafficView& view = *log.View;
    std::vector<std::uint8_t> chunk;
    log.Records.Fill(chunk, ChunkBytes);
    const std::uint64_t lines = view.LineCount();
    std::uint64_t jump = 0;
    for (auto _ : state) {
        if (Middle) {
            // 97 places a few blocks apart around the middle, in turn.
            view.ScrollToLine(lines / 2 + (jump++ % 97) * (lines / 400));
        } else {
            view.AppendChunk(chunk.data(), chunk.size(), true, log.Feeder.Now);
            log.Feeder.Now += ChunkPeriod;
        }
        view.viewport()->repaint();
    }
    view.ScrollToEnd();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_Draw<false, false>)->Name("Draw/short_log/end")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw<true, false>)->Name("Draw/long_log/end")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw<false, true>)->Name("Draw/short_log/middle")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw<true, true>)->Name("Draw/long_log/middle")->Unit(benchmark::kMicrosecond);

// Find over the whole long log, for what is not in it: every line rendered
// (text), or every received byte read (hex bytes).
template <bool Hex>
void BM_Find(benchmark::State& state)
{
    TTrafficView& view = *LongLog().View;
    scales::TLogQuery q;
    q.bBytes = Hex;
    if (Hex)
        q.Bytes = {0x5A, 0x5A, 0x5A};
    else
        q.Text = u"ZZZ";
    for (auto _ : state) {
        scales::TLogSnapshot snapshot = view.Store().Snapshot();
        const scales::TLogFound found = snapshot.Find(q, {}, false, false);
        if (found.Match)
            state.SkipWithError("found what is not there");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * view.Store().ReceivedBytes()));
}
BENCHMARK(BM_Find<false>)->Name("Find/text")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find<true>)->Name("Find/hex_bytes")->Iterations(1)->Unit(benchmark::kMillisecond);

// A byte find where every byte matches: 64 text chunks of 4096 "A" and the
// query 41, found forwards from the last byte's line and backwards from the
// end. Its cost must grow with the bytes, not with matches times chunk length.
template <bool Backward>
void BM_FindDense(benchmark::State& state)
{
    scales::TLogStore store;
    const std::vector<std::uint8_t> chunk(4096, 'A');
    for (int i = 0; i < 64; ++i)
        store.Append(chunk.data(), chunk.size(), false, TLogClock::time_point{});
    scales::TLogQuery q;
    q.bBytes = true;
    q.Bytes = {0x41};
    const scales::TLogPos from = Backward ? scales::TLogPos{store.LineCount(), 0} : scales::TLogPos{63, 4095};
    for (auto _ : state) {
        scales::TLogSnapshot snapshot = store.Snapshot();
        const scales::TLogFound found = snapshot.Find(q, from, Backward, false);
        if (!found.Match)
            state.SkipWithError("the match was not found");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * store.ReceivedBytes()));
}
BENCHMARK(BM_FindDense<false>)->Name("Find/dense_bytes/forward")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDense<true>)->Name("Find/dense_bytes/backward")->Unit(benchmark::kMillisecond);

// The view fed at 115200 baud through the event loop, drawing as it follows
// the end: its share of a core.
void BM_LineRate(benchmark::State& state)
{
    TBenchLog& log = LongLog();
    TTrafficView& view = *log.View;
    view.ScrollToEnd();
    std::vector<std::uint8_t> chunk;
    QTimer line;
    line.setTimerType(Qt::PreciseTimer);
    line.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(ChunkPeriod));
    QObject::connect(&line, &QTimer::timeout, [&] {
        log.Records.Fill(chunk, ChunkBytes);
        view.AppendChunk(chunk.data(), chunk.size(), true, log.Feeder.Now);
        log.Feeder.Now += ChunkPeriod;
    });
    line.start();
    state.counters["cpu_share"] = EventLoopCpuShare(state, 1000);
}
BENCHMARK(BM_LineRate)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Last: it needs as much memory again as the raw bytes.
BENCHMARK(BM_ResidentRandom)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return BenchMain(argc, argv, {}, [] { TheLongLog.reset(); });
}
