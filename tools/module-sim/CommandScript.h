// The simulator's commands: lines from a script file or standard input, read
// into commands, and the queue each source keeps so that "wait" holds back
// only its own later lines.
#pragma once

#include "ScaleModel.h"

#include <deque>
#include <optional>
#include <string>

namespace modulesim {

struct TCommand {
    enum class TVerb {
        Nothing,  // a blank or comment line
        Bad,      // a line the simulator cannot do
        Load, Unstable, Silent, Talk, Reply, Stream, Flood, Rate, Status, Drift, Sensitivity, Send, Wait, Quit,
        Drop, Plug, Corner,
    };
    enum class TReply { Auto, Ok, Error, None };

    TVerb Verb = TVerb::Nothing;
    double Number = 0;  // grams, milliseconds, records a second or a factor
    bool On = false;    // stream, flood
    TReply Reply = TReply::Auto;
    char Status = 0;    // the forced status letter; 0 for "auto"
    std::string Text;   // the bytes to send, escapes resolved
    std::string Error;  // of a Bad command whose number is out of its range: the message
};

TCommand ParseCommand(const std::string& line);

// A decimal number, the whole text; none for anything else or infinity.
std::optional<double> ParseNumber(const std::string& text);

// "\r", "\n", "\\" and "\xHH"; any other escaped character stands for itself.
std::string Unescape(const std::string& text);

// Commands from one source, run in order.
struct TCommandSource {
    std::deque<std::string> Lines;
    Clock::time_point ResumeAt{};  // set by "wait"
};

// Cuts a byte stream into lines without their CR LF or LF.
class TLineSplitter {
public:
    void Append(const char* data, std::size_t n, std::deque<std::string>& lines);
    // At the end of the stream: an unterminated last line still counts.
    void Finish(std::deque<std::string>& lines);

private:
    std::string FPartial;
};

// All lines of a file; none if it cannot be read.
std::optional<std::deque<std::string>> ReadScript(const std::string& path);

}  // namespace modulesim
