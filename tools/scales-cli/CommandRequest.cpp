#include "CommandRequest.h"

#include "CliText.h"
#include "ExitStatus.h"
#include "TextToInt.h"

using namespace scales;

namespace {

[[noreturn]] void Refuse(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

std::int32_t Number(const QString& text)
{
    try {
        return StrToInt(text);
    } catch (const Exception& e) {
        Refuse(e.Message());
    }
}

// The window's boxes list positions: a value outside them is "nothing chosen".
std::int32_t Position(const QString& text, std::int32_t last, const QString& message)
{
    const std::int32_t value = Number(text);
    if (value < 0 || value > last)
        Refuse(message);
    return value;
}

}  // namespace

TCommandRequest CommandRequest(const QString& command, const QString& argument)
{
    TCommandRequest r;
    r.Command = command;
    r.Argument = argument;
    const auto frame = [&](std::uint8_t code, TParamWidth width) { r.Frame = BuildFrame(code, width, r.Value); };

    if (command == QLatin1String("zero")) {
        frame(cmdZero, TParamWidth::None);
    } else if (command == QLatin1String("tare")) {
        frame(cmdTare, TParamWidth::None);
    } else if (command == QLatin1String("reset")) {
        frame(cmdReset, TParamWidth::None);
    } else if (command == QLatin1String("cal-zero")) {
        r.bCalibration = true;
        frame(cmdCalibrateZero, TParamWidth::None);
    } else if (command == QLatin1String("division")) {
        r.Value = Number(argument);
        if (r.Value <= 0)
            Refuse(TWindowText::tr("分度值不能为小于等于零"));
        // A 16-bit parameter would go out cut to its low bits.
        if (r.Value > 0xFFFF)
            Refuse(TWindowText::tr("分度值不能大于65535"));
        frame(cmdSetDivision, TParamWidth::Bits16);
    } else if (command == QLatin1String("capacity")) {
        r.Value = Number(argument);
        if (r.Value <= 0)
            Refuse(TWindowText::tr("最大秤量不能小于等于0！"));
        frame(cmdSetCapacity, TParamWidth::Bits32);
    } else if (command == QLatin1String("cal-span")) {
        r.Value = Number(argument);
        if (r.Value <= 0)
            Refuse(TWindowText::tr("砝码重量不能小于等于0！！！"));
        r.bCalibration = true;
        frame(cmdCalibrateSpan, TParamWidth::Bits32);
    } else if (command == QLatin1String("preset")) {
        r.Value = Position(argument, 1, TWindowText::tr("未选择分度值与最大秤量!"));
        frame(cmdSetPreset, TParamWidth::Bits16);
    } else if (command == QLatin1String("protocol")) {
        r.Value = Position(argument, 16, TWindowText::tr("请选择通信协议"));
        frame(cmdSetProtocol, TParamWidth::Bits32);
    } else if (command == QLatin1String("filter")) {
        // The window picks level 1 when its box names none; a script that
        // names a level the box does not have is told instead.
        r.Value = Position(argument, 9, TCliText::tr("The filter level must be 0 to 9"));
        frame(cmdSetFilter, TParamWidth::Bits16);
    } else {
        Refuse(TCliText::tr("unknown command '%1'").arg(command));
    }
    return r;
}
