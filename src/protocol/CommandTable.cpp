/*
 * Holds one constant table of every module command, indexed by TModuleCommand, and answers
 * lookups, range checks, refusal texts and frames from it. A front end finds an entry by enum or
 * by command word, checks the operator's value with CheckValue, picks a refusal text with
 * RefusalText, and builds the frame with CommandFrameFor.
 */
#include "CommandTable.h"

#include "TextId.h"

#include <array>

namespace scales {

namespace {

// A 32-bit parameter's value must also fit the int32 that CommandFrameFor takes.
constexpr std::int64_t Int32Max = 0x7FFFFFFF;

// The two positions of the module's preset table and the protocol list.
constexpr std::int64_t LastPreset = 1;
constexpr std::int64_t LastFilter = 9;
constexpr std::int64_t LastProtocol = 16;

using C = TModuleCommand;
using W = TParamWidth;

// Rows must stand in TModuleCommand order, since CommandSpec indexes by the enum value. Rows
// without a value have Low equal to High, so the frame always carries that one value.
constexpr std::array<TCommandSpec, 12> Table{{
    {C::Zero, cmdZero, W::None, false, 0, 0, false, "zero", SCALES_TR_NOOP("TfrmMain", "置零"), nullptr, nullptr},
    {C::Tare, cmdTare, W::None, false, 0, 0, false, "tare", SCALES_TR_NOOP("TfrmMain", "去皮"), nullptr, nullptr},
    {C::Reset, cmdReset, W::None, false, 0, 0, false, "reset", SCALES_TR_NOOP("TfrmMain", "复位"), nullptr, nullptr},
    // The debug parameter's meaning was never fixed; DebugParameter is sent.
    {C::Debug, cmdDebug, W::Bits16, false, DebugParameter, DebugParameter, false, "debug",
     SCALES_TR_NOOP("TfrmMain", "调试"), nullptr, nullptr},
    // A 16-bit parameter would go out cut to its low bits: the range says so.
    {C::SetDivision, cmdSetDivision, W::Bits16, true, 1, 0xFFFF, false, "division",
     SCALES_TR_NOOP("TfrmMain", "分度值"), SCALES_TR_NOOP("TfrmMain", "分度值不能为小于等于零"),
     SCALES_TR_NOOP("TfrmMain", "分度值不能大于65535")},
    {C::SetCapacity, cmdSetCapacity, W::Bits32, true, 1, Int32Max, false, "capacity",
     SCALES_TR_NOOP("TfrmMain", "最大秤量"), SCALES_TR_NOOP("TfrmMain", "最大秤量不能小于等于0！"), nullptr},
    {C::SetPreset, cmdSetPreset, W::Bits16, true, 0, LastPreset, false, "preset",
     SCALES_TR_NOOP("TfrmMain", "常用分度值/最大秤量"), SCALES_TR_NOOP("TfrmMain", "未选择分度值与最大秤量!"), nullptr},
    {C::SetFilter, cmdSetFilter, W::Bits16, true, 0, LastFilter, false, "filter", SCALES_TR_NOOP("TfrmMain", "滤波等级"),
     SCALES_TR_NOOP("TfrmMain", "滤波等级应为 0 到 9"), nullptr},
    {C::SetProtocol, cmdSetProtocol, W::Bits32, true, 0, LastProtocol, false, "protocol",
     SCALES_TR_NOOP("TfrmMain", "通信协议"), SCALES_TR_NOOP("TfrmMain", "请选择通信协议"), nullptr},
    {C::CalibrateZero, cmdCalibrateZero, W::None, false, 0, 0, true, "cal-zero", SCALES_TR_NOOP("TfrmMain", "零点校准"),
     nullptr, nullptr},
    {C::CalibrateSpan, cmdCalibrateSpan, W::Bits32, true, 1, Int32Max, true, "cal-span",
     SCALES_TR_NOOP("TfrmMain", "满重校准"), SCALES_TR_NOOP("TfrmMain", "砝码重量不能小于等于0！！！"), nullptr},
    {C::ReadWeight, cmdReadWeight, W::None, false, 0, 0, false, "read-weight", SCALES_TR_NOOP("TfrmMain", "读取重量"),
     nullptr, nullptr},
}};

// Fails the build when any row's Command differs from its index, e.g. two rows swapped.
static_assert([] {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (std::size_t(Table[i].Command) != i)
            return false;
    return true;
}());

}  // namespace

std::span<const TCommandSpec> CommandTable()
{
    return Table;
}

const TCommandSpec& CommandSpec(TModuleCommand command)
{
    // No bounds check: command must be one of the enum's named values.
    return Table[std::size_t(command)];
}

const TCommandSpec* FindCommandSpec(std::string_view key)
{
    // Linear search; an unknown word gives nullptr.
    for (const TCommandSpec& entry : Table)
        if (key == entry.Key)
            return &entry;
    return nullptr;
}

TValueFault CheckValue(const TCommandSpec& entry, std::int64_t value)
{
    // Both ends are included: SetFilter accepts 0 and 9 and refuses 10 as TooHigh.
    if (value < entry.Low)
        return TValueFault::TooLow;
    if (value > entry.High)
        return TValueFault::TooHigh;
    return TValueFault::None;
}

const char* RefusalText(const TCommandSpec& entry, TValueFault fault)
{
    switch (fault) {
    case TValueFault::None:
        return nullptr;
    case TValueFault::TooLow:
        return entry.TooLow;
    case TValueFault::TooHigh:
        // A row without its own too-high text reuses TooLow, so SetFilter with 12 shows the same
        // text as with -1.
        return entry.TooHigh ? entry.TooHigh : entry.TooLow;
    }
    return nullptr;
}

CommandFrame CommandFrameFor(TModuleCommand command, std::int32_t value)
{
    const TCommandSpec& entry = CommandSpec(command);
    // A value command sends the value as given, so it should have passed CheckValue first; others
    // send Low, so Debug sends DebugParameter.
    return BuildFrame(entry.Code, entry.Width, entry.bValue ? value : std::int32_t(entry.Low));
}

}  // namespace scales
