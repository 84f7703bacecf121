/*
 * Adds up wall time and CPU time over event-loop runs, so that Share can divide one by the other.
 */
#include "CpuShare.h"

#include "EventLoop.h"

#include <QElapsedTimer>

#include <sys/resource.h>

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process; e.g. 1 s 500000 µs user and 250000 µs system
    // gives 1.75.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

double TCpuShare::Idle(int ms)
{
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    ::Idle(ms);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    FWall += seconds;
    FCpu += ProcessCpuSeconds() - cpuBefore;
    return seconds;
}
