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

}  // namespace

TFrameRequest CommandRequest(TModuleCommand command, std::int32_t value)
{
    const TCommandSpec& spec = CommandSpec(command);
    TFrameRequest r;
    r.Command = QString::fromLatin1(spec.Key);
    r.Argument = spec.bValue ? QString::number(value) : QString();
    r.Module = command;
    r.Value = spec.bValue ? value : 0;
    if (const char* refusal = RefusalText(spec, CheckValue(spec, r.Value)))
        Refuse(QCoreApplication::translate(CommandTextContext, refusal));
    r.Frame = CommandFrameFor(command, r.Value);
    r.bCalibration = spec.bCalibration;
    return r;
}

TFrameRequest CommandRequest(const QString& command, const QString& argument)
{
    const QByteArray key = command.toUtf8();
    const TCommandSpec* spec = FindCommandSpec(std::string_view(key.constData(), std::size_t(key.size())));
    // Only the commands scales-cli offers: not the debug frame, whose
    // meaning was never fixed, nor the bare weight request read sends.
    if (!spec || spec->Command == TModuleCommand::Debug || spec->Command == TModuleCommand::ReadWeight)
        Refuse(TCliText::tr("unknown command '%1'").arg(command));
    TFrameRequest r = CommandRequest(spec->Command, spec->bValue ? Number(argument) : 0);
    r.Command = command;
    r.Argument = argument;
    return r;
}
