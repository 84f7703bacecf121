/*
 * Builds the reference text that --help prints. It holds a fixed description of the console
 * commands, then a table of command frames whose codes and parameter ranges come from
 * scales::CommandSpec, wrapped to 78 columns, then the rules for answering frames. Byte values are
 * shown through Hex, and HexOf trims the space Hex leaves after the last byte.
 */
#include "Help.h"

#include "CommandFrame.h"
#include "CommandTable.h"
#include "RequestReader.h"

#include <array>
#include <string>
#include <utility>

namespace modulesim {

namespace {

// The number ranges in the last paragraph are written out by hand and repeat bounds::Grams,
// Milliseconds, Rate and Factor, so a change to those bounds needs the same change here.
const char* const Commands = R"(
Commands:
  load GRAMS         put GRAMS on the platform; the reading settles through
                     the filter (status U until it does)
  unstable [MS]      shake the platform for MS ms (default 1000): status U
  silent             stop answering and sending: the module is mute
  talk               answer and send again
  reply auto|ok|er|none
                     answer frames normally, or every frame with OK, with
                     ER, or not at all; a frame answered ER or not at all
                     changes nothing
  stream on|off      continuous weight records on or off
  flood on|off       records back to back at the line rate
  rate N             records a second while streaming
  status X|auto      force the status letter X (I, C, D, ...) or stop forcing
  drift GRAMS        the load cell's zero drifts: the reading is off until a
                     zero calibration
  sensitivity F      the load cell's gain changes by the factor F: the
                     reading is off until a span calibration
  corner N           move the load to corner N (1-4) of the platform, where
                     --corner-error applies; corner 0 is the centre
  send TEXT          send TEXT as it is (\r \n \\ \xHH escapes)
  wait MS            pause this command source for MS ms
  drop               pull the cable: close the port, the console sees the
                     device go
  plug               plug it back: a fresh port (its path printed on a line
                     of its own), --link pointed at it
  quit               end the simulator

Numbers: GRAMS from -1000000000 to 1000000000, MS from 0 to 86400000 (a
day), rate N from 0.01 to 1000, sensitivity F from 0.001 to 1000; a number
out of its range is refused with the range named.
)";

// Takes any byte container with begin and end, such as a one-element std::array or the frame
// CommandFrameFor returns. pop_back removes the trailing space Hex adds, so the container must
// hold at least one byte.
std::string HexOf(const auto& bytes)
{
    std::string hex = Hex(std::string(bytes.begin(), bytes.end()));
    hex.pop_back();
    return hex;
}

}  // namespace

std::string ReadWeightFrameHex()
{
    return HexOf(scales::CommandFrameFor(scales::TModuleCommand::ReadWeight));
}

std::string CommandsHelp()
{
    using namespace scales;
    using C = TModuleCommand;
    // Codes and the ranges of settings from the one command table; a range
    // of two values reads as the choice it is.
    const auto range = [](C command) {
        const TCommandSpec& entry = CommandSpec(command);
        // A range whose ends differ by one reads as a choice: Low 0 and High 1 give " 0/1", while
        // Low 0 and High 16 give " 0-16".
        return " " + std::to_string(entry.Low) + (entry.High - entry.Low == 1 ? "/" : "-") + std::to_string(entry.High);
    };
    const std::pair<C, std::string> frames[] = {
        {C::Zero, "zero"}, {C::Tare, "tare"}, {C::SetDivision, "division value"}, {C::SetCapacity, "capacity"},
        {C::CalibrateZero, "zero calibration"}, {C::CalibrateSpan, "span calibration (test weight)"},
        {C::SetPreset, "preset" + range(C::SetPreset)}, {C::SetProtocol, "protocol" + range(C::SetProtocol)},
        {C::Debug, "debug state on/off"}, {C::Reset, "reset"}, {C::SetFilter, "filter level" + range(C::SetFilter)},
        {C::ReadWeight, "read weight"}};
    // The lead byte is wrapped in a one-element array so HexOf can format it like any other byte
    // sequence.
    std::string text = std::string(Commands) + "\nFrames (lead " + HexOf(std::array{FrameLead}) +
                       ", code, 4-byte little-endian parameter, XOR check byte):\n";
    std::string line;
    for (const auto& [command, name] : frames) {
        const std::string item = HexOf(std::array{CommandSpec(command).Code}) + " " + name;
        // An item starts a new output line when adding it with its three-space separator would
        // pass 78 characters. Example: a 70-character line plus 3 plus a 10-character item makes
        // 83, so the line is emitted first. The first item on a line is indented two spaces
        // instead.
        if (!line.empty() && line.size() + 3 + item.size() > 78) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "  " : "   ") + item;
    }
    // The last, unfinished line of the table is added here before the answer rules.
    return text + line + "\n" +
           "A well-formed frame is answered \"OK\" (read weight: \"OK\" and a record); a bad\n"
           "lead, an unknown code, a wrong check byte, a parameter out of range or a\n"
           "frame left incomplete for 200 ms is answered \"ER\". The two bytes " +
           HexOf(LegacyWeightRequest) + " ask\nfor one record.\n";
}

}  // namespace modulesim
