#include "Simulator.h"

#include "CommandFrame.h"
#include "ReplyParser.h"

#include <algorithm>
#include <cstdio>

namespace modulesim {

namespace {

using std::chrono::milliseconds;
using TVerb = TCommand::TVerb;

constexpr int StepMilliseconds = 10;

// A byte on the line: start bit, eight data bits, stop bit.
constexpr double BitsPerByte = 10;
// A flood may catch up on this much line time after a stall, no more.
constexpr double MaxFloodBudget = 2048;
// Bounds on one flood pass, so that commands and frames still get their turn.
constexpr int MaxRecordsPerPass = 2000;
constexpr std::size_t MaxQueued = 4096;

// Putting a load on rocks the platform.
constexpr milliseconds LoadShake{200};

}  // namespace

TSimulator::TSimulator(const TSimOptions& options, TLineWrite write, Clock::time_point now)
    : FOptions(options),
      FWrite(std::move(write)),
      FScale(options.Load, now, options.Errors),
      FNextSample(now),
      FNextRecord(now),
      FFloodClock(now),
      FRate(options.Rate),
      FFlood(options.Flood)
{
    FScale.SetProtocol(options.Protocol);
}

int TSimulator::Step(Clock::time_point now)
{
    while (now >= FNextSample) {
        FScale.Sample(FNextSample);
        FNextSample += TScale::SamplePeriod;
    }
    RunCommands(now);
    if (const auto rest = FReader.Expired(now)) {
        Log("incomplete frame " + Hex(rest->Bytes));
        Answer(false);
    }
    if (FFlood) {
        FillFlood(now);
    } else if (Streaming() && now >= FNextRecord) {
        SendRecord();
        FNextRecord = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FRate));
    }
    Flush();
    return StepMilliseconds;
}

void TSimulator::RunCommands(Clock::time_point now)
{
    RunCommands(Script, now);
    RunCommands(Input, now);
}

void TSimulator::Received(const char* data, std::size_t n, Clock::time_point now)
{
    if (FSilent)
        return;
    // One "ER" for all junk in a chunk, after the chunk's frames are answered.
    bool junk = false;
    for (const TRequest& r : FReader.Read(data, n, now)) {
        switch (r.Kind) {
        case TRequest::TKind::Frame:
            Frame(r, now);
            break;
        case TRequest::TKind::Legacy:
            Log("rx " + Hex(r.Bytes) + "-> record");
            SendRecord();
            break;
        case TRequest::TKind::Junk:
        case TRequest::TKind::Incomplete:
            Log("rx junk " + Hex(r.Bytes));
            junk = true;
            break;
        }
    }
    if (junk)
        Answer(false);
}

void TSimulator::Flush()
{
    while (!FOut.empty()) {
        const ssize_t n = FWrite(FOut.data(), FOut.size());
        if (n <= 0)
            break;
        FOut.erase(0, std::size_t(n));
    }
    FBackedUp = !FOut.empty();
}

bool TSimulator::Streaming() const
{
    return !FSilent && FStream && !FScale.SendsOnRequestOnly();
}

void TSimulator::Frame(const TRequest& frame, Clock::time_point now)
{
    // A frame the module answers "ER", or does not answer at all, is one it
    // did not take: "reply er" and "reply none" apply nothing, so a test of
    // an ER path meets the module it would meet.
    using TReply = TCommand::TReply;
    const bool heard = FReply != TReply::Error && FReply != TReply::None;
    const bool ok = heard && frame.CheckMatches() && FScale.Apply(frame.Code(), frame.Parameter(), now);
    Log("rx " + Hex(frame.Bytes) + (ok ? "-> applied" : "-> not applied"));
    Answer(ok);
    if (ok && frame.Code() == scales::cmdReadWeight)
        SendRecord();
}

void TSimulator::Answer(bool ok)
{
    if (FSilent)
        return;
    using TReply = TCommand::TReply;
    switch (FReply) {
    case TReply::Auto: Send(ok ? "OK" : "ER"); break;
    case TReply::Ok: Send("OK"); break;
    case TReply::Error: Send("ER"); break;
    case TReply::None: break;
    }
}

void TSimulator::Send(const std::string& bytes)
{
    if (!FSilent)
        FOut += bytes;
}

void TSimulator::SendRecord()
{
    // While the line takes nothing (nobody has the port open) records are
    // lost, as on a real line; kept, they would reach the next reader as a
    // burst of old readings. Answers are kept.
    if (!FBackedUp)
        Send(FScale.Record());
}

void TSimulator::FillFlood(Clock::time_point now)
{
    if (!Streaming())
        return;
    const bool paced = FOptions.Baud > 0;
    if (paced) {
        const double seconds = std::chrono::duration<double>(now - FFloodClock).count();
        FFloodClock = now;
        FFloodBudget = std::min(FFloodBudget + seconds * FOptions.Baud / BitsPerByte, MaxFloodBudget);
    }
    for (int i = 0; i < MaxRecordsPerPass && FOut.size() < MaxQueued; ++i) {
        if (paced) {
            if (FFloodBudget < scales::WeightRecordSize)
                break;
            FFloodBudget -= scales::WeightRecordSize;
        }
        const std::size_t before = FOut.size();
        SendRecord();
        Flush();
        if (!paced && !FOut.empty() && FOut.size() >= before)
            break;  // the line is full
    }
}

void TSimulator::RunCommands(TCommandSource& source, Clock::time_point now)
{
    while (!source.Lines.empty() && now >= source.ResumeAt && !FQuit) {
        const std::string line = source.Lines.front();
        source.Lines.pop_front();
        Command(line, source, now);
    }
}

void TSimulator::Command(const std::string& line, TCommandSource& source, Clock::time_point now)
{
    const TCommand c = ParseCommand(line);
    switch (c.Verb) {
    case TVerb::Nothing:
        return;
    case TVerb::Bad:
        if (!c.Error.empty())
            std::fprintf(stderr, "module-sim: %s\n", c.Error.c_str());
        else
            std::fprintf(stderr, "module-sim: cannot do \"%s\" (see --help)\n", line.c_str());
        return;
    case TVerb::Load:
        if (c.Number != FScale.Load())
            FScale.Shake(now + LoadShake);
        FScale.SetLoad(c.Number);
        break;
    case TVerb::Unstable:
        FScale.Shake(now + milliseconds(long(c.Number)));
        break;
    case TVerb::Silent:
        FSilent = true;
        FOut.clear();
        FReader.Clear();
        break;
    case TVerb::Talk:
        FSilent = false;
        break;
    case TVerb::Reply:
        FReply = c.Reply;
        break;
    case TVerb::Stream:
        FStream = c.On;
        break;
    case TVerb::Flood:
        FFlood = c.On;
        FFloodClock = now;
        FFloodBudget = 0;
        break;
    case TVerb::Rate:
        FRate = c.Number;
        break;
    case TVerb::Status:
        FScale.Force(c.Status);
        break;
    case TVerb::Drift:
        FScale.SetDrift(c.Number);
        break;
    case TVerb::Sensitivity:
        FScale.SetSensitivity(c.Number);
        break;
    case TVerb::Corner:
        // Moving the load rocks the platform as putting it on does.
        if (int(c.Number) != FScale.Corner())
            FScale.Shake(now + LoadShake);
        FScale.SetCorner(int(c.Number));
        break;
    case TVerb::Send:
        Send(c.Text);
        break;
    case TVerb::Wait:
        source.ResumeAt = now + milliseconds(long(c.Number));
        break;
    case TVerb::Quit:
        FQuit = true;
        break;
    case TVerb::Drop:
        // What was under way goes with the cable.
        FOut.clear();
        FReader.Clear();
        if (Drop)
            Drop();
        break;
    case TVerb::Plug:
        if (Plug)
            Plug();
        break;
    }
    Log("command: " + line);
}

void TSimulator::Log(const std::string& text) const
{
    if (FOptions.Verbose)
        std::fprintf(stderr, "module-sim: %s\n", text.c_str());
}

}  // namespace modulesim
