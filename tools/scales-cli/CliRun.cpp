/*
 * Runs the command named by parsed options and returns the exit status. TRun dispatches: ports and
 * station-key need no port, apply sends a profile's settings one by one, read and watch hand an
 * open link to a reading session, and every other command sends one frame. Port, baud rate and
 * calibration password come from the options, or else from the console's settings file, which is
 * read once and only when needed. Port, baud rate and password are checked before the port opens,
 * and in JSON form each frame sent is reported as one compact line.
 */
#include "CliRun.h"

#include "CalPassword.h"
#include "CliLink.h"
#include "CliOutput.h"
#include "CliText.h"
#include "CommandRequest.h"
#include "ERecordStoreError.h"
#include "ExitStatus.h"
#include "Locations.h"
#include "Password.h"
#include "PortListing.h"
#include "ReadingDoubt.h"
#include "CalibrationProfile.h"
#include "CliProfile.h"
#include "ReadingOutput.h"
#include "ReadingSession.h"
#include "Settings.h"
#include "TStationKey.h"
#include "TextToInt.h"
#include "TrafficRendering.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// The rates of the console's baud box.
constexpr std::array<std::int32_t, 7> BaudRates{1200, 4800, 9600, 19200, 38400, 57600, 115200};

[[noreturn]] void Usage(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

// The frame as the traffic log renders it, trimmed of surrounding whitespace, for the "frame"
// field of a report.
QString FrameText(const scales::CommandFrame& frame)
{
    const std::string line = scales::SendBufferLine(frame.data(), scales::FrameSize);
    return QString::fromLatin1(line.data(), qsizetype(line.size())).trimmed();
}

// A setting of a profile and the command that sends it.
struct TStep {
    QString Key;    // "DIVISION"
    TFrameRequest Request;
};

// The profile's key of a setting.
const char* ProfileKey(scales::TModuleCommand command)
{
    using C = scales::TModuleCommand;
    // Any command other than these five settings gives an empty key.
    switch (command) {
    case C::SetDivision: return "DIVISION";
    case C::SetPreset: return "PRESET";
    case C::SetCapacity: return "CAPACITY";
    case C::SetFilter: return "FILTER";
    case C::SetProtocol: return "PROTOCOL";
    default: break;
    }
    return "";
}

class TRun {
public:
    explicit TRun(const TCliOptions& options) : FOptions(options) {}
    int Exec();

private:
    const TStartupSettings& Settings();
    QString PortName();
    std::int32_t BaudRate();
    void Unlock();
    void Open(TCliLink& link) { link.Open(PortName(), BaudRate()); }
    int Frame();
    void CheckPlatform(TCliLink& link, const TFrameRequest& request);
    static constexpr int PlatformWaitMs = 2000;
    int Apply();
    int Readings();
    void Report(const QJsonObject& object) const;

    const TCliOptions& FOptions;
    std::optional<TStartupSettings> FSettings;
    QString FSettingsPath;
};

int TRun::Exec()
{
    const QString& command = FOptions.Command;
    if (command == QLatin1String("ports")) {
        PrintOutBytes(PortListing(SerialDevices(), FOptions.Output));
        return int(TExitStatus::Done);
    }
    if (command == QLatin1String("station-key")) {
        try {
            PrintOut(StationPublicKeyText());
        } catch (const ERecordStoreError& e) {
            throw ECliFailure(TExitStatus::NoStationKey, e.Message());
        }
        return int(TExitStatus::Done);
    }
    if (command == QLatin1String("apply"))
        return Apply();
    if (command == QLatin1String("read") || command == QLatin1String("watch"))
        return Readings();
    return Frame();
}

// The console's iap.ini, where the console finds it: scales-cli is
// installed beside it.
const TStartupSettings& TRun::Settings()
{
    // Read on first use only, so a run that gets both port and baud from its options and needs no
    // password never reads the settings file; a read failure becomes a usage error.
    if (!FSettings) {
        FSettingsPath = ProgramSettingsFile().ReadPath;
        try {
            FSettings = ReadSettingsFile(FSettingsPath);
        } catch (const Exception& e) {
            Usage(e.Message());
        }
    }
    return *FSettings;
}

QString TRun::PortName()
{
    // An empty --port is refused with its own message; without --port, an empty saved port refers
    // the user to the settings file's path.
    const QString port = FOptions.Port ? *FOptions.Port : Settings().Com;
    if (port.isEmpty())
        Usage(FOptions.Port ? TCliText::tr("--port needs a port name")
                            : TCliText::tr("no port: give --port PORT, or open one in the console first (%1)")
                                  .arg(FSettingsPath));
    return port;
}

std::int32_t TRun::BaudRate()
{
    // The rate must be one of the seven the console offers: "9601", or a text that is no number,
    // is refused before the port is opened.
    const QString text = FOptions.Baud ? *FOptions.Baud : Settings().BaudRate;
    std::int32_t rate = 0;
    try {
        rate = StrToInt(text);
    } catch (const Exception& e) {
        Usage(e.Message());
    }
    if (std::find(BaudRates.begin(), BaudRates.end(), rate) == BaudRates.end())
        Usage(TCliText::tr("%1 is not one of the console's baud rates (1200, 4800, 9600, 19200, 38400, 57600, 115200)")
                  .arg(text));
    return rate;
}

// The window's lock: the typed text against [PARA] CALPASSWORD, by the same check.
void TRun::Unlock()
{
    const QString setting = Settings().CalPassword;
    // Read from the password file when one is given, otherwise asked for at the terminal; an empty
    // result means no password was given.
    std::optional<QString> typed =
        FOptions.PasswordFile ? PasswordFromFile(*FOptions.PasswordFile) : AskPassword(TWindowText::tr("请输入标定密码"));
    if (!typed)
        throw ECliFailure(TExitStatus::WrongPassword, TCliText::tr("no calibration password given"));
    const bool bMatch = CalPasswordMatches(setting, *typed);
    // The typed text is filled with NUL characters right after the comparison, before the result
    // is acted on.
    typed->fill(QChar(0));
    if (!bMatch)
        throw ECliFailure(TExitStatus::WrongPassword, TWindowText::tr("密码错误"));
}

void TRun::Report(const QJsonObject& object) const
{
    // Only in JSON form; plain and CSV output print nothing here.
    if (FOptions.Output == TOutputForm::Json)
        PrintOutBytes(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

int TRun::Frame()
{
    // CommandRequest refuses an unknown command or a bad value before the port name or baud rate
    // is even looked at.
    const TFrameRequest request = CommandRequest(FOptions.Command, FOptions.Argument);
    // Everything that can be refused is, before the port is touched.
    const QString port = PortName();
    const std::int32_t baud = BaudRate();
    // The password is asked for before the port opens, so a wrong password leaves the port
    // untouched.
    if (request.bCalibration)
        Unlock();
    TCliLink link(FOptions.bVerbose);
    link.Open(port, baud);
    // --force skips only the platform check, never the password.
    if (request.bCalibration && !FOptions.bForce)
        CheckPlatform(link, request);
    const TAnswer answer = link.SendAndWait(request.Frame);
    QJsonObject report{
        {QStringLiteral("command"), request.Command},
        {QStringLiteral("frame"), FrameText(request.Frame)},
        {QStringLiteral("answer"), AnswerText(answer)},
    };
    // "value" appears only for commands given an argument, e.g. "division 5" reports value 5.
    if (!request.Argument.isEmpty())
        report.insert(QStringLiteral("value"), request.Value);
    Report(report);
    // Any answer other than OK also prints an error line, and the exit status follows the answer.
    if (answer != TAnswer::OK)
        PrintError(request.Command + QStringLiteral(": ") + AnswerFailure(answer));
    return AnswerExitStatus(answer);
}

// The window's calibration guard: a calibration on a moving, overloaded or
// wrongly loaded platform makes the module weigh wrong from then on.
void TRun::CheckPlatform(TCliLink& link, const TFrameRequest& request)
{
    // Waits up to PlatformWaitMs for a fresh reading. With none, a default reading and false are
    // passed on, so ZeroDoubt and SpanDoubt decide what silence means.
    const std::optional<scales::TReading> reading = link.FreshReading(PlatformWaitMs);
    const scales::TReading latest = reading.value_or(scales::TReading{});
    const scales::TReadingDoubt doubt = request.Module == scales::TModuleCommand::CalibrateZero
                                            ? scales::ZeroDoubt(latest, reading.has_value())
                                            : scales::SpanDoubt(latest, reading.has_value(), request.Value);
    const char* text = scales::ReadingDoubtText(doubt);
    // No doubt text means the platform suits the calibration, and the frame is sent.
    if (!text)
        return;
    QString why = QCoreApplication::translate(scales::ReadingDoubtContext, text);
    // For Loaded the message shows the weight read; for NotTestWeight it shows that weight and the
    // grams given to cal-span.
    if (doubt == scales::TReadingDoubt::Loaded)
        why = why.arg(latest.Weight);
    else if (doubt == scales::TReadingDoubt::NotTestWeight)
        why = why.arg(latest.Weight).arg(request.Value);
    throw ECliFailure(TExitStatus::NotSuited,
                      TCliText::tr("%1: %2; nothing sent (--force calibrates anyway)").arg(request.Command, why));
}

int TRun::Apply()
{
    // Checked whole by the console's own reader before anything is sent,
    // and sent in the one order the module takes settings in.
    std::vector<TStep> steps;
    for (const scales::TSetting& s : scales::SettingsSequence(ReadProfileSettings(FOptions.Argument)))
        steps.push_back({QLatin1String(ProfileKey(s.Command)), CommandRequest(s.Command, s.Value)});

    const QString port = PortName();
    const std::int32_t baud = BaudRate();
    TCliLink link(FOptions.bVerbose);
    link.Open(port, baud);
    for (const TStep& step : steps) {
        const TAnswer answer = link.SendAndWait(step.Request.Frame);
        Report({
            {QStringLiteral("setting"), step.Key},
            {QStringLiteral("command"), step.Request.Command},
            {QStringLiteral("value"), step.Request.Value},
            {QStringLiteral("frame"), FrameText(step.Request.Frame)},
            {QStringLiteral("answer"), AnswerText(answer)},
        });
        // Plain form prints one "KEY=VALUE ANSWER" line per step, e.g. "DIVISION=5 OK"; CSV form
        // prints nothing per step.
        if (FOptions.Output == TOutputForm::Plain)
            PrintOut(QStringLiteral("%1=%2 %3").arg(step.Key, step.Request.Argument, AnswerText(answer)));
        // Stops at the first step that is not acknowledged: later settings are not sent, and
        // earlier ones are not undone.
        if (answer != TAnswer::OK) {
            PrintError(TCliText::tr("apply stopped at %1=%2: %3").arg(step.Key, step.Request.Argument, AnswerFailure(answer)));
            return AnswerExitStatus(answer);
        }
    }
    return int(TExitStatus::Done);
}

int TRun::Readings()
{
    const QString port = PortName();
    const std::int32_t baud = BaudRate();
    TCliLink link(FOptions.bVerbose);
    link.Open(port, baud);
    TReadingOutput output(FOptions.Output);
    // Begin is called before the session starts, so whatever it writes comes ahead of the first
    // reading.
    output.Begin();
    TReadingSession session(link, output);
    // The session's own status becomes the exit status.
    const TExitStatus status = FOptions.Command == QLatin1String("read")
                                   ? session.Read(FOptions.Count, FOptions.TimeoutSeconds)
                                   : session.Watch(FOptions.Seconds);
    return int(status);
}

}  // namespace

int RunCli(const TCliOptions& options)
{
    return TRun(options).Exec();
}
