#include "CalibrationCommand.h"

namespace scales {

namespace {

constexpr TCalibrationCommand AllCommands[] = {
    TCalibrationCommand::SetDivision, TCalibrationCommand::SetCapacity,   TCalibrationCommand::SetPreset,
    TCalibrationCommand::SetFilter,   TCalibrationCommand::SetProtocol,   TCalibrationCommand::CalibrateZero,
    TCalibrationCommand::CalibrateSpan,
};
constexpr TAckResult AllResults[] = {TAckResult::Ok, TAckResult::Error, TAckResult::NoAnswer, TAckResult::NotSent};

}  // namespace

CommandFrame FrameFor(const TCommandRequest& r)
{
    switch (r.Command) {
    case TCalibrationCommand::SetDivision: return BuildFrame(cmdSetDivision, TParamWidth::Bits16, r.Value);
    case TCalibrationCommand::SetCapacity: return BuildFrame(cmdSetCapacity, TParamWidth::Bits32, r.Value);
    case TCalibrationCommand::SetPreset: return BuildFrame(cmdSetPreset, TParamWidth::Bits16, r.Value);
    case TCalibrationCommand::SetFilter: return BuildFrame(cmdSetFilter, TParamWidth::Bits16, r.Value);
    case TCalibrationCommand::SetProtocol: return BuildFrame(cmdSetProtocol, TParamWidth::Bits32, r.Value);
    case TCalibrationCommand::CalibrateZero: return BuildFrame(cmdCalibrateZero, TParamWidth::None);
    case TCalibrationCommand::CalibrateSpan: return BuildFrame(cmdCalibrateSpan, TParamWidth::Bits32, r.Value);
    }
    return {};
}

TCalibrationMessage CommandName(TCalibrationCommand command)
{
    constexpr const char* Context = "TCalibrationProcedure";
    switch (command) {
    case TCalibrationCommand::SetDivision: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "分度值")};
    case TCalibrationCommand::SetCapacity: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "最大秤量")};
    case TCalibrationCommand::SetPreset:
        return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "常用分度值/最大秤量")};
    case TCalibrationCommand::SetFilter: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "滤波等级")};
    case TCalibrationCommand::SetProtocol: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "通信协议")};
    case TCalibrationCommand::CalibrateZero: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "零点校准")};
    case TCalibrationCommand::CalibrateSpan: return {Context, SCALES_TR_NOOP("TCalibrationProcedure", "满重校准")};
    }
    return {};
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
