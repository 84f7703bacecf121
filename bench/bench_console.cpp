// The console as an operator runs it, on a real X display: built programs
// (build/bin/quorvane-scales by default) each opened on a pseudo-terminal
// module that streams weight records, DEBUG and HEX ticked as at start, the
// trend window closed. The reading changes by a few divisions of noise from
// record to record, as a module's does, except in rate_10_steady. The port is typed into the port box and opened with a
// click, through xdotool. Each repetition starts a fresh console, gives it
// 5 s and then measures 30 s.
//
//   line_1ms, line_2ms, line_16ms  11,520 bytes a second (115200 baud, 8N1)
//                                  in a burst every 1, 2 or 16 ms, as USB
//                                  serial adapters hand bytes over
//   rate_10                        10 records a second, module-sim's default
//   rate_10_steady                 the same, one weight in every record
//   rate_10_wizard                 rate_10 with the calibration wizard open
//                                  (Ctrl+K) on its first page
//
//   Floor/<pattern>                what no reader of the line can go below
//                                  on this machine: one thread of this
//                                  program waking for every burst, a bare
//                                  poll and read, nothing else, over 10 s
//
// Counters: cpu_pct (utime + stime from /proc/<pid>/stat, % of one core),
// cpu_pct_ns (the same from the threads' schedstat, finer), gui_wakeups
// (times a second the GUI thread blocked and woke: its voluntary context
// switches), other_wakeups (all other threads of the console), load1 (the
// machine's load average at the end).
//
//   bench_console [--console=NAME=PATH]... --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
//
// Several --console options run side by side, their repetitions
// interleaved. An Xvfb of its own is started when Xvfb is installed, on a
// free display it picks itself or on --xvfb-display=N; otherwise DISPLAY is
// used.
#include "RawPty.h"
#include "ScaleModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto WarmUp = 5s;
constexpr auto Measured = 30s;

struct TPattern {
    const char* Name;
    std::chrono::milliseconds Period;
    int RecordsPerSecond;  // 0: the line rate
    bool bSteady = false;  // one weight in every record, else noise
    bool bWizard = false;
};
// Two divisions' standard deviation at 1 g a division: most records differ.
constexpr double NoiseGrams = 2;
constexpr double LineBytesPerSecond = 11520;
const TPattern Patterns[] = {
    {"line_1ms", 1ms, 0},        {"line_2ms", 2ms, 0},           {"line_16ms", 16ms, 0}, {"rate_10", 100ms, 10},
    {"rate_10_steady", 100ms, 10, true}, {"rate_10_wizard", 100ms, 10, false, true}};

// module-sim's model of the load cell, 1500 g on the platform, on a
// pseudo-terminal of its own; bytes the line cannot take are dropped, as on a
// line nobody reads.
class TStreamer {
public:
    explicit TStreamer(const TPattern& pattern) : FPattern(pattern)
    {
        if (!OpenRawPty(FPty, B115200))
            return;
        FPath = QString::fromStdString(FPty.SlavePath);
        FThread = std::thread([this] { Run(); });
    }
    ~TStreamer()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        CloseRawPty(FPty);
    }
    TStreamer(const TStreamer&) = delete;
    TStreamer& operator=(const TStreamer&) = delete;

    QString Path() const { return FPath; }

private:
    void Run()
    {
        using modulesim::Clock;
        Clock::time_point next = Clock::now();
        modulesim::TScaleErrors errors;
        errors.Noise = FPattern.bSteady ? 0 : NoiseGrams;
        modulesim::TScale scale(1500, next, errors);
        Clock::time_point sampled = next;
        const double perBurst = FPattern.RecordsPerSecond > 0
                                    ? FPattern.RecordsPerSecond * 11.0 * double(FPattern.Period.count()) / 1000.0
                                    : LineBytesPerSecond * double(FPattern.Period.count()) / 1000.0;
        double budget = 0;
        while (!FStop) {
            next += FPattern.Period;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch()).count();
            const timespec at{time_t(ns / 1000000000), long(ns % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            while (sampled + modulesim::TScale::SamplePeriod <= next) {
                sampled += modulesim::TScale::SamplePeriod;
                scale.Sample(sampled);
            }
            std::string burst;
            for (budget += perBurst; budget >= 11; budget -= 11)
                burst += scale.Record();
            if (!burst.empty()) {
                [[maybe_unused]] const ssize_t n = ::write(FPty.Master, burst.data(), burst.size());
            }
        }
    }

    TPattern FPattern;
    TRawPty FPty;
    QString FPath;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

QString Display;
std::map<std::string, QString> Consoles;  // name, program

bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString Output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A top-level window of that title, once it is there.
QString WaitForWindow(const QString& title)
{
    for (int i = 0; i < 100; ++i) {
        const QString id = Output("xdotool", {"search", "--name", "^" + title + "$"}).section('\n', 0, 0);
        if (!id.isEmpty())
            return id;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

bool HoldsFile(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path)
            return true;
    return false;
}

struct TCpu {
    double TickSeconds = 0;  // utime + stime
    double Seconds = 0;      // summed over the threads' schedstat
    double GuiSwitches = 0;
    double OtherSwitches = 0;
};

double Field(const QByteArray& status, const char* name)
{
    const qsizetype at = status.indexOf(name);
    if (at < 0)
        return 0;
    return status.mid(at + qsizetype(std::strlen(name))).trimmed().split('\n').value(0).toDouble();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TCpu CpuOf(qint64 pid)
{
    TCpu cpu;
    // "pid (name) state ...": utime and stime are the 12th and 13th fields after the name.
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
        cpu.TickSeconds = (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks.filePath(tid);
        cpu.Seconds += ReadAll(task + "/schedstat").split(' ').value(0).toDouble() / 1e9;
        const double switches = Field(ReadAll(task + "/status"), "voluntary_ctxt_switches:");
        (tid.toLongLong() == pid ? cpu.GuiSwitches : cpu.OtherSwitches) += switches;
    }
    return cpu;
}

double Load1()
{
    return ReadAll("/proc/loadavg").split(' ').value(0).toDouble();
}

void BM_Console(benchmark::State& state, const QString& program, const TPattern& pattern)
{
    TStreamer module(pattern);
    if (module.Path().isEmpty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    QTemporaryDir home;
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    // No accessibility bus: the console's accessibility stays off.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("NO_AT_BRIDGE", "1");
    console.setProcessEnvironment(env);
    console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    console.setStandardOutputFile(QProcess::nullDevice());
    console.start(program, {});
    if (!console.waitForStarted(10000)) {
        state.SkipWithError("the console did not start");
        return;
    }
    const QString window = WaitForWindow(QStringLiteral("QUORVANE Scales"));
    std::this_thread::sleep_for(1s);
    // The port box at 110,38 and the port button at 421,41, as scripts/screenshot clicks them.
    const bool typed = !window.isEmpty() &&
                       Run("xdotool", {"mousemove", "--window", window, "110", "38", "click", "1"}) &&
                       Run("xdotool", {"key", "--window", window, "ctrl+a"}) &&
                       Run("xdotool", {"type", "--window", window, "--delay", "20", module.Path()}) &&
                       Run("xdotool", {"mousemove", "--window", window, "421", "41", "click", "1"});
    bool opened = false;
    for (int i = 0; typed && !opened && i < 50; ++i) {
        std::this_thread::sleep_for(100ms);
        opened = HoldsFile(console.processId(), module.Path());
    }
    const bool wizard = opened && (!pattern.bWizard || (Run("xdotool", {"key", "--window", window, "ctrl+k"}) &&
                                                        !WaitForWindow(QStringLiteral("校准向导")).isEmpty()));
    if (!opened) {
        state.SkipWithError("the console did not open the port");
    } else if (!wizard) {
        state.SkipWithError("the wizard did not open");
    } else {
        std::this_thread::sleep_for(WarmUp);
        for (auto _ : state) {
            const TCpu before = CpuOf(console.processId());
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(Measured);
            const TCpu after = CpuOf(console.processId());
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(wall);
            state.counters["cpu_pct"] = 100 * (after.TickSeconds - before.TickSeconds) / wall;
            state.counters["cpu_pct_ns"] = 100 * (after.Seconds - before.Seconds) / wall;
            state.counters["gui_wakeups"] = (after.GuiSwitches - before.GuiSwitches) / wall;
            state.counters["other_wakeups"] = (after.OtherSwitches - before.OtherSwitches) / wall;
            state.counters["load1"] = Load1();
        }
        if (!HoldsFile(console.processId(), module.Path()))
            state.SkipWithError("the console let go of the port");
    }
    console.terminate();
    if (!console.waitForFinished(10000))
        console.kill();
    console.waitForFinished(5000);
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The same stream read by the plainest reader there is: a wake-up for every
// burst costs this much here whatever the reader does with the bytes.
void BM_Floor(benchmark::State& state, const TPattern& pattern)
{
    TStreamer module(pattern);
    const int fd = module.Path().isEmpty() ? -1 : ::open(module.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    char buffer[4096];
    long wakeups = 0;
    const auto readFor = [&](std::chrono::steady_clock::duration span) {
        const auto end = std::chrono::steady_clock::now() + span;
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(std::chrono::ceil<std::chrono::milliseconds>(end - now).count())) > 0) {
                ++wakeups;
                [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
            }
        }
    };
    readFor(1s);
    for (auto _ : state) {
        wakeups = 0;
        const double before = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        readFor(10s);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100 * (ThreadSeconds() - before) / wall;
        state.counters["wakeups"] = double(wakeups) / wall;
    }
    ::close(fd);
}

// Xvfb on the display given, or on a free one; its name, or empty.
QString StartXvfb(QProcess& xvfb, const QString& number)
{
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty())
        return {};
    // Its warnings (xkbcomp's, at every keymap change xdotool makes) go nowhere: a pipe nobody
    // reads would fill and stop the server in the middle of a run.
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    const QStringList common{"-screen", "0", "1280x800x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"};
    if (!number.isEmpty()) {
        // A display in use is refused rather than shared.
        const QString socket = "/tmp/.X11-unix/X" + number;
        if (QFileInfo::exists(socket))
            return {};
        xvfb.start(program, QStringList{":" + number} + common);
        for (int i = 0; i < 100 && xvfb.state() != QProcess::NotRunning; ++i) {
            if (QFileInfo::exists(socket))
                return ":" + number;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // -displayfd: the server takes the first free display and writes its number.
    xvfb.start(program, QStringList{"-displayfd", "1"} + common);
    if (!xvfb.waitForStarted(10000) || !xvfb.waitForReadyRead(10000))
        return {};
    return ":" + QString::fromLocal8Bit(xvfb.readLine().trimmed());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    QString xvfbDisplay;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--xvfb-display=", 0) == 0) {
            xvfbDisplay = QString::fromStdString(arg.substr(15)).remove(':');
        } else if (arg.rfind("--console=", 0) == 0) {
            const std::string value = arg.substr(10);
            const auto eq = value.find('=');
            if (eq == std::string::npos)
                Consoles["console"] = QString::fromStdString(value);
            else
                Consoles[value.substr(0, eq)] = QString::fromStdString(value.substr(eq + 1));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    if (Consoles.empty())
        Consoles["console"] = QStringLiteral(CONSOLE);

    QProcess xvfb;
    Display = StartXvfb(xvfb, xvfbDisplay);
    if (Display.isEmpty() && !xvfbDisplay.isEmpty()) {
        std::fprintf(stderr, "bench_console: Xvfb did not start on :%s\n", qPrintable(xvfbDisplay));
        return 1;
    }
    if (Display.isEmpty())
        Display = qEnvironmentVariable("DISPLAY");
    if (Display.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::fprintf(stderr, "bench_console: needs Xvfb (or a DISPLAY) and xdotool\n");
        return 1;
    }
    qputenv("DISPLAY", Display.toLocal8Bit());

    for (const TPattern& pattern : Patterns) {
        for (const auto& [name, program] : Consoles) {
            benchmark::RegisterBenchmark(("Console/" + name + "/" + pattern.Name).c_str(),
                                         [program = program, &pattern](benchmark::State& s) {
                                             BM_Console(s, program, pattern);
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
    for (const TPattern& pattern : Patterns) {
        if (pattern.bWizard)
            continue;
        benchmark::RegisterBenchmark((std::string("Floor/") + pattern.Name).c_str(),
                                     [&pattern](benchmark::State& s) { BM_Floor(s, pattern); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
