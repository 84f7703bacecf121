// The module's commands, once: code, parameter width, accepted values and
// the texts the front ends show for them. The window, the calibration
// wizard and scales-cli build their frames and check their values here.
#pragma once

#include "CommandFrame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace scales {

enum class TModuleCommand {
    Zero,
    Tare,
    Reset,
    Debug,
    SetDivision,    // division value, grams
    SetCapacity,    // maximum capacity, grams
    SetPreset,      // preset position
    SetFilter,      // filter level
    SetProtocol,    // output protocol position
    CalibrateZero,
    CalibrateSpan,  // test weight, grams
    ReadWeight,
};

// The translation context of the table's texts: the window's, whose buttons
// and boxes they are.
inline constexpr const char* CommandTextContext = "TfrmMain";

struct TCommandSpec {
    TModuleCommand Command;
    std::uint8_t Code;
    TParamWidth Width;
    bool bValue;         // the operator gives a value; otherwise Low (always 0) is sent
    std::int64_t Low;    // accepted values, both included
    std::int64_t High;
    bool bCalibration;   // behind the calibration lock
    const char* Key;     // scales-cli's command word: "division", "cal-zero"
    const char* Caption; // text id: the window's button caption, "分度值"
    const char* TooLow;  // text id: a value below Low; nullptr for none
    const char* TooHigh; // text id: a value above High; nullptr: TooLow
};

// Every command, in the order above.
std::span<const TCommandSpec> CommandTable();
const TCommandSpec& CommandSpec(TModuleCommand command);
// By scales-cli's command word; nothing for another word.
const TCommandSpec* FindCommandSpec(std::string_view key);

enum class TValueFault { None, TooLow, TooHigh };
TValueFault CheckValue(const TCommandSpec& entry, std::int64_t value);
// The text id that refuses a value for that fault; nullptr for None.
const char* RefusalText(const TCommandSpec& entry, TValueFault fault);

// The command's frame for a value CheckValue accepts (a command without a
// value sends Low whatever is given).
CommandFrame CommandFrameFor(TModuleCommand command, std::int32_t value = 0);

}  // namespace scales
