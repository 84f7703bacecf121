// What the procedure asks its host to send, and what came back.
#pragma once

#include "CalibrationMessage.h"
#include "CommandFrame.h"
#include "CommandTable.h"
#include "ScaleRange.h"
#include "SettingsOrder.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace scales {

enum class TCalibrationCommand {
    SetDivision,    // value: division value, grams
    SetCapacity,    // value: capacity, grams
    SetPreset,      // value: preset position 0 or 1
    SetFilter,      // value: filter level 0 to 9
    SetProtocol,    // value: protocol position 0 to 16
    CalibrateZero,  // value: 0
    CalibrateSpan,  // value: test weight, grams
};

struct TCommandRequest {
    TCalibrationCommand Command = TCalibrationCommand::SetDivision;
    std::int32_t Value = 0;
    bool operator==(const TCommandRequest&) const = default;
};

// The outcome of the host's one acknowledgement wait.
enum class TAckResult {
    Ok,        // "OK"
    Error,     // "ER"
    NoAnswer,  // nothing within the wait (5000 ms)
    NotSent,   // the host did not send it (the calibration lock refused, the port is closed)
};

// The module's command in the one command table.
TModuleCommand ModuleCommand(TCalibrationCommand command);
// The frame the main window's button for the same setting sends.
CommandFrame FrameFor(const TCommandRequest& request);
// The caption of that button: "分度值", "零点校准", ...
TCalibrationMessage CommandName(TCalibrationCommand command);

// The settings of a range, filter and protocol as the module takes them.
TModuleSettings SetupSettings(const TScaleRange& range, std::int32_t filter, std::int32_t protocol);
// The setting steps, in the order SettingsSequence gives.
std::vector<TCommandRequest> SettingRequests(const TModuleSettings& settings);
// Names in the record: "division", "capacity", "preset", "filter",
// "protocol", "zero_calibration", "span_calibration"; and back.
const char* CommandKey(TCalibrationCommand command);
std::optional<TCalibrationCommand> CommandFromKey(std::string_view key);
// "OK", "ER", "none", "not_sent"; and back.
const char* AckKey(TAckResult result);
std::optional<TAckResult> AckFromKey(std::string_view key);

}  // namespace scales
