// The simulator in-process and the console end of its line, on a clock of
// the test's own, for the tests of its parts.
#pragma once

#include "CommandFrame.h"
#include "ModuleSimRecords.h"
#include "Simulator.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace modulesimtest {

using modulesim::Clock;
using modulesim::TSimOptions;
using modulesim::TSimulator;
using std::chrono::milliseconds;

inline QByteArray Frame(std::uint8_t code, std::int32_t value = 0)
{
    const auto f = scales::BuildFrame(code, scales::TParamWidth::Bits32, value);
    return QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size()));
}

inline modulesim::TSimOptions Streaming20()
{
    modulesim::TSimOptions o;
    o.Rate = 20;
    return o;
}

// A simulator and the console end of its line, stepped as the program's
// loop steps it: every 10 ms, commands before received bytes.
class TBoard {
public:
    explicit TBoard(const TSimOptions& options = Streaming20())
        : Sim(options, [this](const char* data, std::size_t n) { return Take(data, n); }, Now)
    {
    }

    // The line takes nothing, as a pty nobody has open once its buffer is full.
    bool bLineBlocked = false;

    Clock::time_point Now = Clock::time_point{} + std::chrono::hours(1);
    QByteArray Rx;
    TSimulator Sim;

    void Advance(milliseconds span)
    {
        for (const Clock::time_point end = Now + span; Now < end;) {
            Now += milliseconds(10);
            Sim.RunCommands(Now);
            Sim.Step(Now);
        }
    }

    // Steps until done() holds or limit has passed on the board's clock.
    bool Until(const std::function<bool()>& done, milliseconds limit = milliseconds(5000))
    {
        for (const Clock::time_point end = Now + limit; !done(); Advance(milliseconds(10))) {
            if (Now >= end)
                return false;
        }
        return true;
    }

    void Command(const QString& line)
    {
        Sim.Input.Lines.push_back(line.toStdString());
        Sim.RunCommands(Now);
    }

    void Send(const QByteArray& bytes) { Sim.Received(bytes.constData(), std::size_t(bytes.size()), Now); }

    QByteArray Since(qsizetype mark) const { return Rx.mid(mark); }

    QByteArray LastRecord() const { return modulesimtest::LastRecordIn(Rx); }

private:
    ssize_t Take(const char* data, std::size_t n)
    {
        if (bLineBlocked)
            return -1;
        Rx.append(data, qsizetype(n));
        return ssize_t(n);
    }
};

}  // namespace modulesimtest
