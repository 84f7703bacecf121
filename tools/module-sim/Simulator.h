// The module as the console meets it: answers to requests, weight records at
// the set rate or back to back at the line rate, commands from its sources.
// The line itself is the caller's: the simulator hands it bytes through
// TLineWrite and learns from the result how much the line took.
#pragma once

#include "CommandScript.h"
#include "RequestReader.h"
#include "ScaleModel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace modulesim {

struct TSimOptions {
    double Load = 0;    // grams on the platform at start
    double Rate = 10;   // records a second while streaming
    int Protocol = 0;
    bool Flood = false;
    long Baud = 115200;  // the line rate a flood keeps to; 0: as fast as the line takes them
    bool Verbose = false;
    TScaleErrors Errors;  // none: the board weighs right once set
};

// Writes up to n bytes; returns how many the line took (0 or less: none).
using TLineWrite = std::function<ssize_t(const char* data, std::size_t n)>;

class TSimulator {
public:
    TSimulator(const TSimOptions& options, TLineWrite write, Clock::time_point now);

    TCommandSource Script;
    TCommandSource Input;
    // The line's own end: "drop" pulls it, as a pulled cable does, and
    // "plug" puts a fresh one in. Unset, the commands only drop the bytes
    // under way.
    std::function<void()> Drop;
    std::function<void()> Plug;

    // The commands whose time has come, script first.
    void RunCommands(Clock::time_point now);
    // Bytes from the console.
    void Received(const char* data, std::size_t n, Clock::time_point now);
    // Samples, commands, expired frames, records and a flush; returns the
    // milliseconds until it wants to run again.
    int Step(Clock::time_point now);
    // Writes what the line takes.
    void Flush();

    bool WantsWrite() const { return !FOut.empty(); }
    bool Quit() const { return FQuit; }

private:
    bool Streaming() const;
    void Frame(const TRequest& frame, Clock::time_point now);
    void Answer(bool ok);
    void Send(const std::string& bytes);
    void SendRecord();
    void FillFlood(Clock::time_point now);
    void RunCommands(TCommandSource& source, Clock::time_point now);
    void Command(const std::string& line, TCommandSource& source, Clock::time_point now);
    void Log(const std::string& text) const;

    const TSimOptions FOptions;
    TLineWrite FWrite;
    TScale FScale;
    TRequestReader FReader;
    std::string FOut;
    Clock::time_point FNextSample;
    Clock::time_point FNextRecord;
    Clock::time_point FFloodClock;
    double FFloodBudget = 0;  // bytes the line rate allows now
    double FRate;
    TCommand::TReply FReply = TCommand::TReply::Auto;
    bool FSilent = false;
    bool FStream = true;
    bool FFlood;
    bool FQuit = false;
    bool FBackedUp = false;  // the last flush left bytes the line did not take
};

}  // namespace modulesim
