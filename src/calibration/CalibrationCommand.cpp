/*
 * Maps the procedure's calibration commands onto the module's command table and to and from the
 * names used in the record. ModuleCommand is the hub: FrameFor and CommandName go through it to
 * reach the frame and the button caption, and SettingRequests uses it to turn SettingsSequence's
 * steps back into requests. The key functions give commands and acknowledgement results their
 * record names, and the FromKey lookups invert them by scanning the arrays of all values.
 */
#include "CalibrationCommand.h"

namespace scales {

namespace {

// Every command, for the reverse lookups; an enumerator added to TCalibrationCommand but not here
// is never returned by CommandFromKey or SettingRequests.
constexpr TCalibrationCommand AllCommands[] = {
    TCalibrationCommand::SetDivision, TCalibrationCommand::SetCapacity,   TCalibrationCommand::SetPreset,
    TCalibrationCommand::SetFilter,   TCalibrationCommand::SetProtocol,   TCalibrationCommand::CalibrateZero,
    TCalibrationCommand::CalibrateSpan,
};
// Every result, for AckFromKey; the same rule holds as for AllCommands.
constexpr TAckResult AllResults[] = {TAckResult::Ok, TAckResult::Error, TAckResult::NoAnswer, TAckResult::NotSent};

}  // namespace

TModuleCommand ModuleCommand(TCalibrationCommand command)
{
    switch (command) {
    case TCalibrationCommand::SetDivision: return TModuleCommand::SetDivision;
    case TCalibrationCommand::SetCapacity: return TModuleCommand::SetCapacity;
    case TCalibrationCommand::SetPreset: return TModuleCommand::SetPreset;
    case TCalibrationCommand::SetFilter: return TModuleCommand::SetFilter;
    case TCalibrationCommand::SetProtocol: return TModuleCommand::SetProtocol;
    case TCalibrationCommand::CalibrateZero: return TModuleCommand::CalibrateZero;
    case TCalibrationCommand::CalibrateSpan: return TModuleCommand::CalibrateSpan;
    }
    // Reached only for a value that names no enumerator; it falls back to SetDivision.
    return TModuleCommand::SetDivision;
}

CommandFrame FrameFor(const TCommandRequest& r)
{
    return CommandFrameFor(ModuleCommand(r.Command), r.Value);
}

TCalibrationMessage CommandName(TCalibrationCommand command)
{
    return {CommandTextContext, CommandSpec(ModuleCommand(command)).Caption};
}

TModuleSettings SetupSettings(const TScaleRange& range, std::int32_t filter, std::int32_t protocol)
{
    TModuleSettings s;
    // A preset range sends only the preset position; any other range sends division and capacity,
    // with Max narrowed to 32 bits.
    if (range.IsPreset()) {
        s.Preset = range.PresetIndex();
    } else {
        s.Division = range.FirstE();
        s.Capacity = std::int32_t(range.Max());
    }
    s.Filter = filter;
    s.Protocol = protocol;
    return s;
}

std::vector<TCommandRequest> SettingRequests(const TModuleSettings& settings)
{
    std::vector<TCommandRequest> out;
    // The output keeps SettingsSequence's order; a step whose module command no entry of
    // AllCommands maps to is dropped.
    for (const TSetting& s : SettingsSequence(settings)) {
        for (TCalibrationCommand c : AllCommands)
            if (ModuleCommand(c) == s.Command)
                out.push_back({c, s.Value});
    }
    return out;
}

const char* CommandKey(TCalibrationCommand command)
{
    switch (command) {
    case TCalibrationCommand::SetDivision: return "division";
    case TCalibrationCommand::SetCapacity: return "capacity";
    case TCalibrationCommand::SetPreset: return "preset";
    case TCalibrationCommand::SetFilter: return "filter";
    case TCalibrationCommand::SetProtocol: return "protocol";
    case TCalibrationCommand::CalibrateZero: return "zero_calibration";
    case TCalibrationCommand::CalibrateSpan: return "span_calibration";
    }
    return "";
}

std::optional<TCalibrationCommand> CommandFromKey(std::string_view key)
{
    // A linear scan over AllCommands; an unknown key gives nullopt.
    for (TCalibrationCommand c : AllCommands)
        if (key == CommandKey(c))
            return c;
    return std::nullopt;
}

const char* AckKey(TAckResult result)
{
    switch (result) {
    case TAckResult::Ok: return "OK";
    case TAckResult::Error: return "ER";
    case TAckResult::NoAnswer: return "none";
    case TAckResult::NotSent: return "not_sent";
    }
    return "";
}

std::optional<TAckResult> AckFromKey(std::string_view key)
{
    for (TAckResult r : AllResults)
        if (key == AckKey(r))
            return r;
    return std::nullopt;
}

}  // namespace scales
