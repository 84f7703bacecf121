// What the Qt benchmarks share: a main with an application object, the CPU
// share of the process while the event loop runs, and a flooding module-sim.
#pragma once

#include "EventLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>

inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Each iteration runs the event loop for sliceMs (the iteration's time);
// gives the process's CPU seconds per second over all of them.
inline double EventLoopCpuShare(benchmark::State& state, int sliceMs)
{
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        Idle(sliceMs);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += CpuSeconds() - before;
    }
    return wall > 0 ? cpu / wall : 0.0;
}

// module-sim (at simPath) flooding at baud (0: as fast as it goes); its port
// path, or nothing when it did not start.
inline QString StartFlood(QProcess& sim, const QString& simPath, int baud)
{
    sim.start(simPath, {"--flood", "--baud", QString::number(baud), "--load", "1500"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000))
        return {};
    return QString::fromLocal8Bit(sim.readLine().trimmed());
}

inline void StopFlood(QProcess& sim)
{
    sim.write("quit\n");
    if (!sim.waitForFinished(5000))
        sim.kill();
}

// Runs the registered benchmarks under a QApplication, on the offscreen
// platform unless told otherwise; around them, what needs the application.
inline int BenchMain(int argc, char** argv, const std::function<void()>& before = {},
                     const std::function<void()>& after = {})
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after();
    return 0;
}
