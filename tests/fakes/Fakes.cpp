/*
 * Implements the recording fakes: dialog boxes and an application shell that note each call in
 * public lists and answer with values the test set beforehand. It also provides an error log that
 * collects what reaches the top-level exception handler, and a window environment built from these
 * pieces. A test sets the answer fields before the code under test runs and reads the lists
 * afterwards.
 */
#include "Fakes.h"

#include "CalibrationText.h"
#include "Exceptions.h"
#include "UniMain.h"

void TRecordingDialogs::ShowMessage(const QString& text)
{
    Messages << text;
    // The text is noted first, so it is already in Messages when OnMessage runs.
    if (OnMessage)
        OnMessage(text);
}

void TRecordingDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    Parents << parent;
    MessageParents << parent;
    // Delegating puts the text in Messages and fires OnMessage, as an unparented message does.
    ShowMessage(text);
}

std::optional<QString> TRecordingDialogs::InputPassword(const QString& caption)
{
    Captions << caption;
    // Answers are used in order, and an empty list means Cancel. An entry may itself be nullopt,
    // which also answers Cancel.
    return Passwords.isEmpty() ? std::nullopt : Passwords.takeFirst();
}

QString TRecordingDialogs::SaveFileName(const QString&, const QString& suggested, const QString&)
{
    Suggestions << suggested;
    return SavePath;
}

std::optional<IDialogs::TSaveTarget> TRecordingDialogs::AskSaveTarget(QWidget*, const QString&,
                                                                     const QString& suggested, const QString&,
                                                                     const QString& rawFilter)
{
    Suggestions << suggested;
    if (SavePath.isEmpty())
        return std::nullopt;
    // An empty SavePath is Cancel. The raw form is chosen only when bSaveRaw is set and the caller
    // offers a raw filter.
    return TSaveTarget{SavePath, bSaveRaw && !rawFilter.isEmpty()};
}

bool TRecordingDialogs::AskYesNo(QWidget* parent, const QString& text)
{
    // A question adds its parent to Parents but not to MessageParents, so Parents keeps messages
    // and questions in one order.
    Parents << parent;
    Questions << text;
    return bYes;
}

void TRecordingDialogs::ShowError(QWidget*, const QString& text)
{
    Errors << text;
}

void TRecordingShell::Note(const QString& call, const QString& arguments)
{
    QString line = arguments.isEmpty() ? call : call + ' ' + arguments;
    // Snapshot, when set, describes the caller's state at the moment of the call, and a non-empty
    // answer is appended to the line.
    const QString state = Snapshot ? Snapshot(call) : QString();
    if (!state.isEmpty())
        line += ' ' + state;
    Calls << line;
}

TStartupSettings TRecordingShell::ReadSettings(const QString& iniPath)
{
    // The call is noted before any throw, so a failed read still appears in Calls.
    Note(QStringLiteral("ReadSettings"), iniPath);
    if (!ReadError.isEmpty())
        throw Exception(ReadError);
    return Settings;
}

void TRecordingShell::WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate)
{
    Note(QStringLiteral("WriteCommSettings"), QStringList{iniPath, com, baudRate}.join(' '));
    // The write is recorded before the throw, so a failed write is still in Writes.
    Writes.push_back({iniPath, com, baudRate});
    if (ThrowOnWrite)
        throw Exception(QStringLiteral("Unable to write to ") + iniPath);
}

bool TRecordingShell::LoadLanguageModule(std::uint32_t localeId)
{
    Note(QStringLiteral("LoadLanguageModule"), QString::number(localeId));
    if (!LoadError.isEmpty())
        throw Exception(LoadError);
    return ModuleFound;
}

void TRecordingShell::ReloadAllForms()
{
    Note(QStringLiteral("ReloadAllForms"), QString());
}

void TErrorLog::Install()
{
    // The handler keeps this pointer, so the log must outlive any exception handled after Install.
    SetExceptionHandler([this](const std::exception& e) { Messages << ErrorText(e); });
}

TFormEnv TestFormEnv(std::vector<TPortEntry> ports)
{
    TFormEnv env;
    // Each call of PortSource returns a copy of the list moved into the lambda.
    env.PortSource = [ports = std::move(ports)] { return ports; };
    env.SoundFactory = [] { return std::make_unique<TSilentSound>(); };
    env.Dialogs = std::make_unique<TRecordingDialogs>();
    return env;
}
