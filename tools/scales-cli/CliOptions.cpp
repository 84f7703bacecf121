#include "CliOptions.h"

#include "CliText.h"
#include "ExitStatus.h"
#include "TextToInt.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

struct TCommandInfo {
    const char* Name;
    const char* Argument;  // nullptr: takes none
    bool bFrame;           // one frame, acknowledged
};

constexpr std::array<TCommandInfo, 15> Commands{{
    {"zero", nullptr, true},
    {"tare", nullptr, true},
    {"reset", nullptr, true},
    {"division", "N", true},
    {"capacity", "N", true},
    {"preset", "0|1", true},
    {"filter", "0-9", true},
    {"protocol", "0-16", true},
    {"cal-zero", nullptr, true},
    {"cal-span", "GRAMS", true},
    {"read", nullptr, false},
    {"watch", nullptr, false},
    {"apply", "PROFILE", false},
    {"ports", nullptr, false},
    {"help", nullptr, false},
}};

const TCommandInfo* FindCommand(const QString& name)
{
    for (const TCommandInfo& c : Commands)
        if (name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

[[noreturn]] void Usage(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

// A negative number or a hexadecimal one, as the text-to-integer rule takes them.
bool LooksLikeValue(const QString& word)
{
    if (word.size() < 2 || word[0] != u'-')
        return false;
    const QChar c = word[1];
    return c.isDigit() || c == u'$';
}

double PositiveSeconds(const QString& option, const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value > 1e7)
        Usage(TCliText::tr("%1 needs a number of seconds above 0, not '%2'").arg(option, text));
    return value;
}

}  // namespace

bool IsFrameCommand(const QString& command)
{
    const TCommandInfo* c = FindCommand(command);
    return c && c->bFrame;
}

bool IsCalibrationCommand(const QString& command)
{
    return command == QLatin1String("cal-zero") || command == QLatin1String("cal-span");
}

TCliOptions ParseCommandLine(const QStringList& arguments)
{
    TCliOptions o;
    QStringList words;
    std::optional<QString> count, timeout, seconds;
    bool bCsv = false, bJson = false;

    const auto valueOf = [&](qsizetype& i, const QString& word, const QString& name, qsizetype eq) -> QString {
        if (eq >= 0)
            return word.mid(eq + 1);
        if (i + 1 >= arguments.size())
            Usage(TCliText::tr("%1 needs a value").arg(name));
        return arguments[++i];
    };

    bool bOptionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (bOptionsEnded || !word.startsWith(u'-') || word == QLatin1String("-") || LooksLikeValue(word)) {
            words << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            bOptionsEnded = true;
            continue;
        }
        const qsizetype eq = word.startsWith(QLatin1String("--")) ? word.indexOf(u'=') : -1;
        const QString name = eq >= 0 ? word.left(eq) : word;
        if (name == QLatin1String("-h") || name == QLatin1String("--help") || name == QLatin1String("-?"))
            o.bHelp = true;
        else if (name == QLatin1String("--version"))
            o.bVersion = true;
        else if (name == QLatin1String("-v") || name == QLatin1String("--verbose"))
            o.bVerbose = true;
        else if (name == QLatin1String("--json"))
            bJson = true;
        else if (name == QLatin1String("--force"))
            o.bForce = true;
        else if (name == QLatin1String("--csv"))
            bCsv = true;
        else if (name == QLatin1String("--port"))
            o.Port = valueOf(i, word, name, eq);
        else if (name == QLatin1String("--baud"))
            o.Baud = valueOf(i, word, name, eq);
        else if (name == QLatin1String("--password-file"))
            o.PasswordFile = valueOf(i, word, name, eq);
        else if (name == QLatin1String("--count"))
            count = valueOf(i, word, name, eq);
        else if (name == QLatin1String("--timeout"))
            timeout = valueOf(i, word, name, eq);
        else if (name == QLatin1String("--seconds"))
            seconds = valueOf(i, word, name, eq);
        else
            Usage(TCliText::tr("unknown option %1").arg(name));
        if (eq >= 0 && (name == QLatin1String("--help") || name == QLatin1String("--version") ||
                        name == QLatin1String("--verbose") || name == QLatin1String("--json") || name == QLatin1String("--force") ||
                        name == QLatin1String("--csv")))
            Usage(TCliText::tr("%1 takes no value").arg(name));
    }

    if (o.bHelp || o.bVersion)
        return o;
    if (words.isEmpty())
        Usage(TCliText::tr("no command given"));
    o.Command = words.takeFirst();
    const TCommandInfo* info = FindCommand(o.Command);
    if (!info)
        Usage(TCliText::tr("unknown command '%1'").arg(o.Command));
    if (o.Command == QLatin1String("help")) {
        o.bHelp = true;
        return o;
    }
    if (info->Argument) {
        if (words.isEmpty())
            Usage(TCliText::tr("%1 needs its argument %2").arg(o.Command, QLatin1String(info->Argument)));
        o.Argument = words.takeFirst();
    }
    if (!words.isEmpty())
        Usage(TCliText::tr("%1 takes no further argument: '%2'").arg(o.Command, words.first()));

    const bool bRead = o.Command == QLatin1String("read");
    const bool bWatch = o.Command == QLatin1String("watch");
    if (bCsv && bJson)
        Usage(TCliText::tr("--csv and --json exclude each other"));
    if (bCsv && !bRead && !bWatch && o.Command != QLatin1String("ports"))
        Usage(TCliText::tr("--csv applies to read, watch and ports"));
    o.Output = bCsv ? TOutputForm::Csv : bJson ? TOutputForm::Json : TOutputForm::Plain;
    if ((count || timeout) && !bRead)
        Usage(TCliText::tr("%1 is an option of read").arg(count ? QStringLiteral("--count") : QStringLiteral("--timeout")));
    if (seconds && !bWatch)
        Usage(TCliText::tr("--seconds is an option of watch"));
    if (o.PasswordFile && !IsCalibrationCommand(o.Command))
        Usage(TCliText::tr("--password-file applies to cal-zero and cal-span"));
    if (o.bForce && !IsCalibrationCommand(o.Command))
        Usage(TCliText::tr("--force applies to cal-zero and cal-span"));
    if (count) {
        const std::optional<std::int32_t> n = TryStrToInt(*count);
        if (!n || *n <= 0)
            Usage(TCliText::tr("--count needs a whole number above 0, not '%1'").arg(*count));
        o.Count = *n;
    }
    if (timeout)
        o.TimeoutSeconds = PositiveSeconds(QStringLiteral("--timeout"), *timeout);
    if (seconds)
        o.Seconds = PositiveSeconds(QStringLiteral("--seconds"), *seconds);
    return o;
}

QString VersionText()
{
    return QStringLiteral("scales-cli " SCALES_VERSION);
}

QString HelpText()
{
    QString text = TCliText::tr(
        "Usage: scales-cli [--port PORT] [--baud RATE] [--json|--csv] [-v] COMMAND [ARGUMENT]\n"
        "\n"
        "Sends the weighing module one command, or reads its weight, on a serial line.\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "Commands (each sends one frame and waits up to 5000 ms for \"OK\"):\n"
        "  zero              set zero\n"
        "  tare              tare\n"
        "  reset             reset the module\n"
        "  division N        division value in grams, 1 to 65535\n"
        "  capacity N        maximum capacity in grams, above 0\n"
        "  preset 0|1        common division/capacity: 0 is 6/15kg 2/5g, 1 is 15/30kg 5/10g\n"
        "  filter 0-9        filter level\n"
        "  protocol 0-16     output protocol (16: read on command)\n"
        "  cal-zero          zero-point calibration (calibration password)\n"
        "  cal-span GRAMS    full-span calibration with a test weight (calibration password)\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "Other commands:\n"
        "  read [--count N] [--timeout S]\n"
        "                    print N readings (default 1) within S seconds (default:\n"
        "                    5 and 0.1 a reading, for a module sending 10 a second)\n"
        "  watch [--seconds S]\n"
        "                    print readings until S seconds pass or SIGINT (Ctrl+C), then\n"
        "                    their count, mean, standard deviation, min, max, peak-to-peak\n"
        "  apply PROFILE     send a calibration profile's settings in order\n"
        "  ports             list the serial ports with COM names and USB identities\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "Options:\n"
        "  --port PORT       a path, a device name (ttyUSB0) or a COM name (COM33);\n"
        "                    default: the port saved by the console in iap.ini\n"
        "  --baud RATE       1200, 4800, 9600, 19200, 38400, 57600 or 115200;\n"
        "                    default: the console's, else 9600\n"
        "  --json            one JSON object per line\n"
        "  --csv             readings as the weight trend's CSV lines\n"
        "  --password-file FILE\n"
        "                    the calibration password from FILE (mode 0600), not the terminal\n"
        "  --force           cal-zero and cal-span even on an unstable, overloaded or\n"
        "                    wrongly loaded platform\n"
        "  -v, --verbose     every frame and every received chunk on standard error, in hex\n"
        "  -h, --help        this text\n"
        "  --version         the version\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "Exit status:\n"
        "  0  done\n"
        "  1  usage: a bad option, command or value; nothing was sent\n"
        "  2  the module answered \"ER\"\n"
        "  3  no answer within 5000 ms (read: not all readings in time)\n"
        "  4  the port could not be opened\n"
        "  5  the port was lost\n"
        "  6  wrong calibration password, or none typed\n"
        "  7  the platform does not suit the calibration; nothing was sent\n");
    return text;
}
