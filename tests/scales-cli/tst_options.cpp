// The command line itself: help, version, usage errors, the language of the
// messages, the port listing, and the man page and bash completion naming
// every command and option the program has.
#include "CliProcess.h"
#include "TestRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// These fifteen commands and the twelve options below each become one documented_data row, so
// adding a command means listing it here.
const QStringList Commands{"zero",     "tare",     "reset", "division", "capacity", "preset", "filter", "protocol",
                           "cal-zero", "cal-span", "read",  "watch",    "apply",    "ports",  "station-key"};
const QStringList Options{"--port",    "--baud",    "--json",          "--csv",  "--password-file",
                          "--verbose", "--help",    "--version",       "--count", "--timeout", "--force",
                          "--seconds"};

// Returns an empty string when the file cannot be opened. documented() checks for that; in
// helpAndVersion an empty man page fails each synopsis check, named by its option.
QString ReadSource(const char* relative)
{
    QFile f(QStringLiteral(SCALES_SOURCE_DIR "/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Runs scales-cli for its command-line behaviour and reads the man page and bash completion from
// the source tree.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void language_data();
    void language();
    void ports_data();
    void ports();
    void documented_data();
    void documented();
    void bashCompletes_data();
    void bashCompletes();

private:
    TCliStation FStation;
};

void TestOptions::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestOptions::helpAndVersion()
{
    const TCliResult version = FStation.Run({"--version"});
    QCOMPARE(version.ExitCode, 0);
    // The expected text is built from the same SCALES_VERSION macro as the program.
    QCOMPARE(version.Out, QByteArray("scales-cli " SCALES_VERSION "\n"));

    const TCliResult help = FStation.Run({"--help"});
    QCOMPARE(help.ExitCode, 0);
    QVERIFY(help.Out.startsWith("Usage: scales-cli "));
    // Help must list exit statuses 0 to 6, each on its own line in the form "\n  N  ".
    for (int status = 0; status <= 6; ++status)
        QVERIFY2(help.Out.contains("\n  " + QByteArray::number(status) + "  "), "exit status missing");
    // The "help" command and "-h" after a command both print exactly the --help text.
    QCOMPARE(FStation.Run({"help"}).Out, help.Out);
    QCOMPARE(FStation.Run({"zero", "-h"}).Out, help.Out);

    // In the user's language, as the errors are.
    const TCliResult chinese = FStation.Run({"--help"}, QStringLiteral("zh_CN.UTF-8"));
    QCOMPARE(chinese.ExitCode, 0);
    QVERIFY2(chinese.Out.startsWith(QString("用法：scales-cli ").toUtf8()), chinese.Out.constData());
    QVERIFY(chinese.Out.contains(QString("退出状态").toUtf8()));

    // The man page's synopsis names every option, the password file included.
    const QString man = ReadSource("data/man/scales-cli.1.in");
    // The first section call keeps the text after ".SH SYNOPSIS"; the second cuts it at the next
    // ".SH " heading, so only the synopsis is searched.
    const QString synopsis = man.section(".SH SYNOPSIS", 1).section(".SH ", 0, 0);
    // "password\\-file" is already in roff's escaped form. verbose, help and version are not
    // required in the synopsis.
    for (const char* option : {"port", "baud", "json", "csv", "password\\-file", "force", "count", "timeout", "seconds"})
        QVERIFY2(synopsis.contains(QString("\\-\\-") + option), option);
}

void TestOptions::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"weigh"} << "unknown command 'weigh'";
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "zero"} << "unknown option --frobnicate";
    // The only way to give a password is --password-file, so --password is an unknown option.
    QTest::newRow("no password option") << QStringList{"--password", "secret", "cal-zero"}
                                        << "unknown option --password";
    QTest::newRow("argument missing") << QStringList{"division"} << "division needs its argument N";
    QTest::newRow("argument too many") << QStringList{"zero", "1"} << "zero takes no further argument: '1'";
    QTest::newRow("option value missing") << QStringList{"zero", "--port"} << "--port needs a value";
    QTest::newRow("both forms") << QStringList{"--csv", "--json", "read"} << "--csv and --json exclude each other";
    QTest::newRow("CSV of a command") << QStringList{"--csv", "zero"} << "--csv applies to read, watch and ports";
    QTest::newRow("count of a watch") << QStringList{"watch", "--count", "3"} << "--count is an option of read";
    // The "--option=value" form is parsed too, so the error concerns the command the option
    // belongs to.
    QTest::newRow("seconds of a read") << QStringList{"read", "--seconds=3"} << "--seconds is an option of watch";
    QTest::newRow("count 0") << QStringList{"read", "--count", "0"} << "--count needs a whole number above 0, not '0'";
    QTest::newRow("timeout no number") << QStringList{"read", "--timeout", "soon"}
                                       << "--timeout needs a number of seconds above 0, not 'soon'";
    QTest::newRow("password file of a zero") << QStringList{"zero", "--password-file", "/x"}
                                             << "--password-file applies to cal-zero and cal-span";
    // A flag given a value through "=" is refused, not silently accepted.
    QTest::newRow("flag with a value") << QStringList{"--json=yes", "zero"} << "--json takes no value";
}

void TestOptions::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const TCliResult r = FStation.Run(args);
    QCOMPARE(r.ExitCode, 1);
    // Usage errors add the "Try" line, which the value errors in tst_commands do not.
    QCOMPARE(r.ErrText(), "scales-cli: " + error + "\nTry 'scales-cli --help'.\n");
    QCOMPARE(r.Out, QByteArray());
}

void TestOptions::language_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("module");  // a German module beside the program
    QTest::addColumn<QString>("message");

    const QString english = "The division value cannot be less than or equal to zero";
    // Without a matching module every locale falls back to English.
    QTest::newRow("C") << "C" << false << english;
    QTest::newRow("American English") << "en_US.UTF-8" << false << english;
    QTest::newRow("German without a module") << "de_DE.UTF-8" << false << english;
    QTest::newRow("German with one") << "de_DE.UTF-8" << true << "Der Teilungswert muss größer als null sein";
    QTest::newRow("Austrian German, the German module") << "de_AT.UTF-8" << true
                                                        << "Der Teilungswert muss größer als null sein";
    // Chinese needs no module: its texts are built into the program.
    QTest::newRow("Chinese: the built-in texts") << "zh_CN.UTF-8" << false << "分度值不能为小于等于零";
}

void TestOptions::language()
{
    QFETCH(QString, locale);
    QFETCH(bool, module);
    QFETCH(QString, message);

    // The console's module naming: its name with the language abbreviation.
    const QString path = FStation.BinDir() + (locale.startsWith("de_AT") ? "/quorvane-scales.DE" : "/quorvane-scales.DEU");
    // Both names are removed first, so a module left over from an earlier row cannot change this
    // row's language.
    QFile::remove(FStation.BinDir() + "/quorvane-scales.DEU");
    QFile::remove(FStation.BinDir() + "/quorvane-scales.DE");
    if (module)
        QVERIFY(QFile::copy(QStringLiteral(SCALES_CLI_TEST_MODULE), path));
    const TCliResult r = FStation.Run({"division", "0"}, locale);
    // Removed right after the run, before any comparison can fail and return.
    QFile::remove(path);
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(r.ErrText(), "scales-cli: " + message + "\n");
}

void TestOptions::ports_data()
{
    QTest::addColumn<QString>("form");
    // Adds one row for each output form: plain, csv and json.
    for (const char* form : {"plain", "csv", "json"})
        QTest::newRow(form) << form;
}

// Whatever ports this machine has, each is one well-formed line.
void TestOptions::ports()
{
    QFETCH(QString, form);
    const TCliResult r = FStation.Run(form == "plain" ? QStringList{"ports"} : QStringList{"--" + form, "ports"});
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.Err, QByteArray());
    QList<QByteArray> lines = r.OutLines();
    // CSV starts with a header line, which is checked and then taken off before the rows are
    // examined.
    if (form == "csv")
        QCOMPARE(lines.takeFirst(), QByteArray("com,device,vid,pid,serial,description"));
    for (const QByteArray& line : lines) {
        if (form == "plain") {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 5);
            QVERIFY2(fields[1].startsWith('/'), line.constData());
            // A port without a COM name shows "-" in the first field.
            QVERIFY2(fields[0] == "-" || fields[0].startsWith("COM"), line.constData());
        } else if (form == "json") {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            QVERIFY2(o.value("device").toString().startsWith('/'), line.constData());
            QVERIFY(o.contains("com") && o.contains("vid") && o.contains("pid") && o.contains("serial"));
        } else {
            // A CSV row starts with its COM name, or with a comma when it has none.
            QVERIFY2(line.startsWith("COM") || line.startsWith(','), line.constData());
        }
    }
}

void TestOptions::documented_data()
{
    QTest::addColumn<QString>("word");
    for (const QString& c : Commands)
        QTest::newRow(qPrintable(c)) << c;
    for (const QString& o : Options)
        QTest::newRow(qPrintable(o)) << o;
}

// Help, man page and completion name the same commands and options.
void TestOptions::documented()
{
    QFETCH(QString, word);
    const QString help = QString::fromUtf8(FStation.Run({"--help"}).Out);
    const QString man = ReadSource("data/man/scales-cli.1.in");
    const QString completion = ReadSource("data/bash-completion/scales-cli");
    // Checked first, so a missing source file fails here rather than as a missing word.
    QVERIFY(!man.isEmpty() && !completion.isEmpty());
    QVERIFY2(help.contains(word), "not in --help");
    // roff writes a "-" as "\-".
    QString roff = word;
    roff.replace("-", "\\-");
    QVERIFY2(man.contains(roff), "not in the man page");
    QVERIFY2(completion.contains(word), "not in the completion");
}

void TestOptions::bashCompletes_data()
{
    QTest::addColumn<QStringList>("words");  // the line typed, the last word being completed
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("a command") << QStringList{"di"} << QStringList{"division"};
    QTest::newRow("two commands") << QStringList{"ca"} << QStringList{"cal-span", "cal-zero", "capacity"};
    QTest::newRow("after options") << QStringList{"--json", "--port", "/dev/ttyS0", "wa"} << QStringList{"watch"};
    QTest::newRow("an option") << QStringList{"--pa"} << QStringList{"--password-file"};
    QTest::newRow("a read option") << QStringList{"read", "--co"} << QStringList{"--count"};
    // An empty last word offers every preset.
    QTest::newRow("a preset") << QStringList{"preset", ""} << QStringList{"0", "1"};
    QTest::newRow("a baud rate") << QStringList{"--baud", "11"} << QStringList{"115200"};
}

void TestOptions::bashCompletes()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    const QString bash = QStandardPaths::findExecutable("bash");
    if (bash.isEmpty())
        QSKIP("no bash");
    // COMP_WORDS[0] is the program name and each typed word is single-quoted. For {"di"} this
    // gives COMP_WORDS=(scales-cli 'di').
    QStringList quoted{"scales-cli"};
    for (const QString& w : words)
        quoted << "'" + w + "'";
    // COMP_CWORD is words.size(), which indexes the last word because the program name sits at 0:
    // {"di"} gives 1. The replies are sorted, so each offered list is written in sorted order.
    const QString script = QString("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; COMP_LINE=\"${COMP_WORDS[*]}\";"
                                   " _scales_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sort")
                               .arg(SCALES_SOURCE_DIR "/data/bash-completion/scales-cli", quoted.join(' '))
                               .arg(words.size());
    QProcess p;
    // --norc and --noprofile keep the user's own bash setup from changing the completions.
    p.start(bash, {"--norc", "--noprofile", "-c", script});
    QVERIFY(p.waitForFinished(10000));
    // Any stderr output means the completion script failed while it ran.
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), offered);
}

SCALES_TEST_CLASS("options", TestOptions);

#include "tst_options.moc"
