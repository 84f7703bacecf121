/*
 * Builds the frame for one command and checks its value against the command table, refusing with
 * ECliFailure(Usage) and a translated message. The text form looks up the word, parses its
 * argument, calls the typed form, and then puts back the words as they were given.
 */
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

// A text that is no number is refused with the text-to-integer rule's own message.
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
    const TCommandSpec& entry = CommandSpec(command);
    TFrameRequest r;
    r.Command = QString::fromLatin1(entry.Key);
    // A command that takes no value gets 0 and an empty argument, whatever value was passed.
    r.Argument = entry.bValue ? QString::number(value) : QString();
    r.Module = command;
    r.Value = entry.bValue ? value : 0;
    // CheckValue's result becomes a refusal only when RefusalText gives a text; a null text means
    // the value is accepted.
    if (const char* refusal = RefusalText(entry, CheckValue(entry, r.Value)))
        Refuse(QCoreApplication::translate(CommandTextContext, refusal));
    r.Frame = CommandFrameFor(command, r.Value);
    r.bCalibration = entry.bCalibration;
    return r;
}

TFrameRequest CommandRequest(const QString& command, const QString& argument)
{
    const QByteArray key = command.toUtf8();
    const TCommandSpec* entry = FindCommandSpec(std::string_view(key.constData(), std::size_t(key.size())));
    // Only the commands scales-cli offers: not the debug frame, whose
    // meaning was never fixed, nor the bare weight request read sends.
    if (!entry || entry->Command == TModuleCommand::Debug || entry->Command == TModuleCommand::ReadWeight)
        Refuse(TCliText::tr("unknown command '%1'").arg(command));
    TFrameRequest r = CommandRequest(entry->Command, entry->bValue ? Number(argument) : 0);
    // The words are kept as they were typed, so reports show the user's command and argument
    // rather than the table's key and the number printed again in decimal.
    r.Command = command;
    r.Argument = argument;
    return r;
}
