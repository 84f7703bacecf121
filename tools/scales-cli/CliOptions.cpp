/*
 * Turns the program's argument list into TCliOptions, refusing any bad word with
 * ECliFailure(Usage) before anything else runs. Words that look like negative or hexadecimal
 * values are swapped for numbered placeholders so QCommandLineParser does not take them for
 * options, then swapped back in every option value and positional word. The command word is looked
 * up in one table that says whether it takes an argument and whether it sends one acknowledged
 * frame. The remaining checks tie each option to the commands it belongs to and parse the numeric
 * ones, and HelpText and VersionText give the texts printed for --help and --version.
 */
#include "CliOptions.h"

#include "CliText.h"
#include "ExitStatus.h"
#include "TextToInt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

// One row of the command table: the word typed, the argument name shown when the argument is
// missing, and whether IsFrameCommand counts the command.
struct TCommandInfo {
    const char* Name;
    const char* Argument;  // nullptr: takes none
    bool bFrame;           // one frame, acknowledged
};

// Every command the parser accepts; a word not listed here is refused as unknown. The first ten
// send one acknowledged frame, and the other six are run by code of their own.
constexpr std::array<TCommandInfo, 16> Commands{{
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
    {"station-key", nullptr, false},
    {"help", nullptr, false},
}};

// Linear search by exact, case-sensitive match; nullptr for an unknown word, which
// ParseCommandLine turns into a usage error.
const TCommandInfo* FindCommand(const QString& name)
{
    for (const TCommandInfo& c : Commands)
        if (name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

// Every refusal while parsing leaves through here, so the caller sees one exception type carrying
// the usage exit status.
[[noreturn]] void Usage(const QString& message)
{
    throw ECliFailure(TExitStatus::Usage, message);
}

// A negative number or a hexadecimal one, as the text-to-integer rule takes them.
bool LooksLikeValue(const QString& word)
{
    // "-5" and "-$1F" qualify; "-" alone, "-v" and "--port" do not, so options that start with a
    // letter are still read as options.
    if (word.size() < 2 || word[0] != u'-')
        return false;
    const QChar c = word[1];
    return c.isDigit() || c == u'$';
}

double PositiveSeconds(const QString& option, const QString& text)
{
    bool ok = false;
    // Read with the C locale so that "0.5" is accepted whatever the user's locale; NaN, infinity,
    // zero, negatives and anything above ten million seconds are refused.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value > 1e7)
        Usage(TCliText::tr("%1 needs a number of seconds above 0, not '%2'").arg(option, text));
    return value;
}

}  // namespace

// False for an unknown word as well as for read, watch, apply, ports, station-key and help.
bool IsFrameCommand(const QString& command)
{
    const TCommandInfo* c = FindCommand(command);
    return c && c->bFrame;
}

bool IsCalibrationCommand(const QString& command)
{
    return command == QLatin1String("cal-zero") || command == QLatin1String("cal-span");
}

namespace {

// QCommandLineParser reads the options; its own error texts are English
// whatever the locale, so each is told again in the user's language.
[[noreturn]] void RefuseParse(const QCommandLineParser& parser, const QStringList& given)
{
    const QString error = parser.errorText();
    const QStringList unknown = parser.unknownOptionNames();
    // For an unknown option the message names the word as it was typed: each given word, up to any
    // "=", is compared with the parser's bare name under one or two dashes. If none matches, the
    // bare name is used.
    if (!unknown.isEmpty()) {
        // The name as it was typed, dashes and all.
        for (const QString& word : given) {
            const QString name = word.section(u'=', 0, 0);
            if (name == QLatin1String("--") + unknown.first() || name == QLatin1String("-") + unknown.first())
                Usage(TCliText::tr("unknown option %1").arg(name));
        }
        Usage(TCliText::tr("unknown option %1").arg(unknown.first()));
    }
    // The parser's English messages are recognised only by their exact wording; any other error
    // text is passed on unchanged.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        Usage(TCliText::tr("%1 needs a value").arg(m.captured(1)));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        Usage(TCliText::tr("%1 takes no value").arg(m.captured(1).section(u'=', 0, 0)));
    Usage(error);
}

}  // namespace

TCliOptions ParseCommandLine(const QStringList& arguments)
{
    TCliOptions o;
    // A negative or hexadecimal number ("division -5") is a value, which
    // QCommandLineParser would take for an option: it stands in as a
    // placeholder while the parser runs.
    QStringList given = arguments;
    // The original words, in order; a placeholder's number is its index here.
    QStringList values;
    const auto placeholder = [](qsizetype i) { return QStringLiteral("\x01%1").arg(i); };
    // Starts at 1 to skip the program name, and stops at "--" because the parser already takes
    // everything after it as positional.
    for (qsizetype i = 1; i < given.size(); ++i) {
        if (given[i] == QLatin1String("--"))
            break;
        if (LooksLikeValue(given[i])) {
            values << given[i];
            // The first such word becomes \x01 followed by 0, the second \x01 followed by 1; the
            // leading control character keeps the placeholder from starting with "-".
            given[i] = placeholder(values.size() - 1);
        }
    }
    // Maps a placeholder back to the word it replaced; any other word, or a placeholder whose
    // number is out of range, is returned as it is.
    const auto restore = [&](const QString& word) {
        if (word.startsWith(u'\x01')) {
            bool ok = false;
            const qsizetype i = word.mid(1).toLongLong(&ok);
            if (ok && i >= 0 && i < values.size())
                return values[i];
        }
        return word;
    };

    QCommandLineParser parser;
    // With this mode "-port" is read like "--port" instead of being split into single letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption verbose(QStringList{QStringLiteral("v"), QStringLiteral("verbose")});
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption baud(QStringLiteral("baud"), QString(), QStringLiteral("RATE"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption countOption(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QString(), QStringLiteral("S"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QString(), QStringLiteral("S"));
    parser.addOptions({help, version, verbose, json, csv, force, port, baud, passwordFile, countOption, timeoutOption,
                       secondsOption});
    // RefuseParse is given the original arguments, not the placeholders, so it can quote an
    // unknown option as the user typed it.
    if (!parser.parse(given))
        RefuseParse(parser, arguments);

    // An option that was not given stays empty, so later checks can tell an absent option from an
    // empty value; a given value passes through restore.
    const auto value = [&](const QCommandLineOption& option) -> std::optional<QString> {
        if (!parser.isSet(option))
            return std::nullopt;
        return restore(parser.value(option));
    };
    o.bHelp = parser.isSet(help);
    o.bVersion = parser.isSet(version);
    o.bVerbose = parser.isSet(verbose);
    o.bForce = parser.isSet(force);
    const bool bJson = parser.isSet(json);
    const bool bCsv = parser.isSet(csv);
    o.Port = value(port);
    o.Baud = value(baud);
    o.PasswordFile = value(passwordFile);
    const std::optional<QString> count = value(countOption);
    const std::optional<QString> timeout = value(timeoutOption);
    const std::optional<QString> seconds = value(secondsOption);
    QStringList words;
    for (const QString& word : parser.positionalArguments())
        words << restore(word);

    // Help and version take precedence over everything else: no command or check is needed for
    // them.
    if (o.bHelp || o.bVersion)
        return o;
    if (words.isEmpty())
        Usage(TCliText::tr("no command given"));
    o.Command = words.takeFirst();
    const TCommandInfo* info = FindCommand(o.Command);
    if (!info)
        Usage(TCliText::tr("unknown command '%1'").arg(o.Command));
    // "help" as a command is the same as --help, and any words after it are ignored.
    if (o.Command == QLatin1String("help")) {
        o.bHelp = true;
        return o;
    }
    // A command that takes an argument needs exactly one, and any other command takes none, so
    // "division 5 6" is refused at the "6".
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
    // --csv is refused for every command except read, watch and ports, while --json is allowed
    // with any command.
    if (bCsv && !bRead && !bWatch && o.Command != QLatin1String("ports"))
        Usage(TCliText::tr("--csv applies to read, watch and ports"));
    // Plain unless one of the two flags was given; giving both was refused above.
    o.Output = bCsv ? TOutputForm::Csv : bJson ? TOutputForm::Json : TOutputForm::Plain;
    // When --count and --timeout are both given to another command, the message names --count.
    if ((count || timeout) && !bRead)
        Usage(TCliText::tr("%1 is an option of read").arg(count ? QStringLiteral("--count") : QStringLiteral("--timeout")));
    if (seconds && !bWatch)
        Usage(TCliText::tr("--seconds is an option of watch"));
    if (o.PasswordFile && !IsCalibrationCommand(o.Command))
        Usage(TCliText::tr("--password-file applies to cal-zero and cal-span"));
    if (o.bForce && !IsCalibrationCommand(o.Command))
        Usage(TCliText::tr("--force applies to cal-zero and cal-span"));
    // A count that is zero, negative or not a number is refused; without --count, Count keeps its
    // default of 1.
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
    // The version text is the build's SCALES_VERSION string literal, joined to the program name at
    // compile time.
    return QStringLiteral("scales-cli " SCALES_VERSION);
}

// Written in Chinese as the console's texts are; the English module (built
// in, see CliLanguage) gives the English help.
QString HelpText()
{
    // Each section is translated on its own, so a language module holds one entry per section
    // rather than one for the whole help.
    QString text = TCliText::tr(
        "用法：scales-cli [--port 串口] [--baud 波特率] [--json|--csv] [-v] 命令 [参数]\n"
        "\n"
        "在串口上向称重模块发送一条命令，或读取其重量。\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "命令（每条发送一帧，最多等待 5000 ms 的 \"OK\"）：\n"
        "  zero              置零\n"
        "  tare              去皮\n"
        "  reset             复位模块\n"
        "  division N        分度值（克），1 到 65535\n"
        "  capacity N        最大秤量（克），大于 0\n"
        "  preset 0|1        常用分度值/最大秤量：0 为 6/15kg 2/5g，1 为 15/30kg 5/10g\n"
        "  filter 0-9        滤波等级\n"
        "  protocol 0-16     通信协议（16：按命令读取）\n"
        "  cal-zero          零点校准（需标定密码）\n"
        "  cal-span GRAMS    用砝码进行满重校准（需标定密码）\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "其他命令：\n"
        "  read [--count N] [--timeout S]\n"
        "                    在 S 秒内输出 N 个读数（默认 1 个；默认时限为 5 秒加每个\n"
        "                    读数 0.1 秒，按模块每秒 10 个读数计）\n"
        "  watch [--seconds S]\n"
        "                    输出读数，直到 S 秒过去或收到 SIGINT（Ctrl+C），然后输出\n"
        "                    个数、平均值、标准差、最小值、最大值、峰峰值\n"
        "  apply PROFILE     按顺序发送校准配置中的设置\n"
        "  ports             列出串口及其 COM 名称和 USB 标识\n"
        "  station-key       输出本工位的签名公钥（64 位十六进制），供管理员登记；\n"
        "                    没有密钥时先生成\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "选项：\n"
        "  --port PORT       路径、设备名（ttyUSB0）或 COM 名称（COM33）；\n"
        "                    默认：控制台保存在 iap.ini 中的串口\n"
        "  --baud RATE       1200、4800、9600、19200、38400、57600 或 115200；\n"
        "                    默认：控制台的波特率，否则 9600\n"
        "  --json            每行一个 JSON 对象\n"
        "  --csv             以重量趋势的 CSV 行输出读数\n"
        "  --password-file FILE\n"
        "                    从 FILE（权限 0600）而不是终端读取标定密码\n"
        "  --force           即使秤台不稳定、超载或载荷不对，\n"
        "                    也执行 cal-zero 和 cal-span\n"
        "  -v, --verbose     在标准错误上以十六进制显示每一帧和每一段收到的数据\n"
        "  -h, --help        显示本帮助\n"
        "  --version         显示版本\n");
    text += QLatin1Char('\n') + TCliText::tr(
        "退出状态：\n"
        "  0  完成\n"
        "  1  用法错误：选项、命令或数值有误；什么也没有发送\n"
        "  2  模块应答 \"ER\"\n"
        "  3  5000 ms 内无应答（read：未按时收到全部读数）\n"
        "  4  无法打开串口\n"
        "  5  串口已断开\n"
        "  6  标定密码错误，或未输入\n"
        "  7  秤台不适合校准；什么也没有发送\n"
        "  8  无法读取或生成工位密钥\n");
    return text;
}
