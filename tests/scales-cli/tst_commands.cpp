// Each command as one frame on the wire and its exit status for "OK", "ER"
// and silence; the window's value checks with its messages and nothing
// sent; port names, the console's saved port and a busy port.
#include "OpenFailure.h"
#include "AnsweringModule.h"
#include "CliProcess.h"
#include "EventLoop.h"
#include "TComm.h"
#include "TestRunner.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Each slot runs scales-cli against a pseudo-terminal TAnsweringModule and checks the frame
// received, the exit status and the messages.
class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void quietOnSuccess();
    void verboseShowsTraffic();
    void valueChecks_data();
    void valueChecks();
    void portNames_data();
    void portNames();
    void savedPort_data();
    void savedPort();
    void busyPort();
    void lostWhileWaiting();

private:
    TCliStation FStation;
};

void TestCommands::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestCommands::frames_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("answer");  // empty: silence
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("status");

    // Adds a row answered with "OK" and expecting exit status 0.
    const auto ok = [](const char* name, QStringList args, const char* frame) {
        QTest::newRow(name) << args << QByteArray("OK") << Hex(frame) << 0;
    };
    ok("zero", {"zero"}, "01 22 00 00 00 00 23");
    ok("tare", {"tare"}, "01 23 00 00 00 00 22");
    ok("reset", {"reset"}, "01 34 00 00 00 00 35");
    ok("division 10", {"division", "10"}, "01 24 0A 00 00 00 2F");
    // 65535 is the highest division accepted; valueChecks refuses 65536.
    ok("division 65535", {"division", "65535"}, "01 24 FF FF 00 00 25");
    ok("capacity 30000", {"capacity", "30000"}, "01 25 30 75 00 00 61");
    // The hexadecimal "$EA60" and the decimal "  60000" on the next row must give identical
    // frames. Leading spaces are accepted, though trailing ones are refused in valueChecks.
    ok("capacity $EA60", {"capacity", "$EA60"}, "01 25 60 EA 00 00 AE");
    ok("capacity with leading spaces", {"capacity", "  60000"}, "01 25 60 EA 00 00 AE");
    ok("preset 0", {"preset", "0"}, "01 29 00 00 00 00 28");
    ok("preset 1", {"preset", "1"}, "01 29 01 00 00 00 29");
    ok("filter 6", {"filter", "6"}, "01 35 06 00 00 00 32");
    ok("filter 0", {"filter", "0"}, "01 35 00 00 00 00 34");
    ok("protocol 15", {"protocol", "15"}, "01 31 0F 00 00 00 3F");
    // 16 is the highest protocol accepted; 17 is refused in valueChecks.
    ok("protocol 16", {"protocol", "16"}, "01 31 10 00 00 00 20");

    // Each "ER" row still sends its one frame and exits with 2.
    QTest::newRow("zero, ER") << QStringList{"zero"} << QByteArray("ER") << Hex("01 22 00 00 00 00 23") << 2;
    QTest::newRow("division, ER") << QStringList{"division", "10"} << QByteArray("ER")
                                  << Hex("01 24 0A 00 00 00 2F") << 2;
    QTest::newRow("protocol, ER") << QStringList{"protocol", "16"} << QByteArray("ER")
                                  << Hex("01 31 10 00 00 00 20") << 2;
    // The last pair seen wins, as in the window.
    QTest::newRow("OK then ER") << QStringList{"tare"} << QByteArray("OKER") << Hex("01 23 00 00 00 00 22") << 2;
    // A weight record that arrives before the answer is passed over, and the "OK" after it still
    // gives exit status 0.
    QTest::newRow("answer among records") << QStringList{"zero"} << QByteArray("WS+000150\r\nOK")
                                          << Hex("01 22 00 00 00 00 23") << 0;
    // Each silent row waits out the 5000 ms.
    QTest::newRow("zero, silence") << QStringList{"zero"} << QByteArray() << Hex("01 22 00 00 00 00 23") << 3;
    QTest::newRow("capacity, silence") << QStringList{"capacity", "30000"} << QByteArray()
                                       << Hex("01 25 30 75 00 00 61") << 3;
}

void TestCommands::frames()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, frame);
    QFETCH(int, status);

    TAnsweringModule module;
    QVERIFY(module.IsValid());
    // The same answer is given to any frame, whatever its bytes.
    module.Answer = [answer](const QByteArray&) { return answer; };
    const TCliResult r = FStation.Run(QStringList{"--json", "--port", module.Path()} + args);
    // bFinished false means the process did not end; its stderr is shown as the failure message.
    QVERIFY2(r.bFinished, r.Err.constData());
    QCOMPARE(r.ExitCode, status);
    // One frame, and nothing else on the wire.
    QCOMPARE(module.Received.toHex(' '), frame.toHex(' '));

    const QList<QByteArray> lines = r.OutLines();
    QCOMPARE(lines.size(), 1);
    const QJsonObject report = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(report.value("command").toString(), args[0]);
    // The JSON frame is upper-case hex with spaces, so it is compared against toHex('
    // ').toUpper().
    QCOMPARE(report.value("frame").toString().toLatin1(), frame.toHex(' ').toUpper());
    // Maps the status to the expected answer field: 0 gives "OK", 2 gives "ER", and any other
    // status (3 in these rows) gives "none".
    const QString expected = status == 0 ? "OK" : status == 2 ? "ER" : "none";
    QCOMPARE(report.value("answer").toString(), expected);
    // Every failure names the command on stderr, for example "scales-cli: zero: ".
    if (status != 0)
        QVERIFY2(r.ErrText().startsWith("scales-cli: " + args[0] + ": "), r.Err.constData());
}

// A script's `scales-cli zero && next-step` sees nothing but the status.
void TestCommands::quietOnSuccess()
{
    TAnsweringModule module;
    // The options may follow the command as well as precede it.
    const TCliResult r = FStation.Run({"zero", "--port", module.Path()});
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.Out, QByteArray());
    QCOMPARE(r.Err, QByteArray());
}

void TestCommands::verboseShowsTraffic()
{
    TAnsweringModule module;
    module.Answer = [](const QByteArray&) { return QByteArray("OK"); };
    // -v is the short form of --verbose. The traffic goes to stderr, one line for each direction.
    const TCliResult r = FStation.Run({"-v", "--port", module.Path(), "division", "10"});
    QCOMPARE(r.ExitCode, 0);
    // The log's hex form: the frame sent, then the answer as received.
    QCOMPARE(r.ErrText(), QString("> 01 24 0A 00 00 00 2F \n< 4F 4B \n"));
}

void TestCommands::valueChecks_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("division 0") << QStringList{"division", "0"}
                                << "The division value cannot be less than or equal to zero";
    QTest::newRow("division -5") << QStringList{"division", "-5"}
                                 << "The division value cannot be less than or equal to zero";
    // The upper limit has its own message, separate from the zero-or-below one.
    QTest::newRow("division 65536") << QStringList{"division", "65536"}
                                    << "The division value cannot be greater than 65535";
    QTest::newRow("division abc") << QStringList{"division", "abc"} << "'abc' is not a valid integer value";
    // A trailing space makes the value invalid, unlike the leading spaces accepted in frames_data.
    QTest::newRow("division with a trailing space") << QStringList{"division", "10 "}
                                                    << "'10 ' is not a valid integer value";
    QTest::newRow("division empty") << QStringList{"division", ""} << "'' is not a valid integer value";
    QTest::newRow("capacity 0") << QStringList{"capacity", "0"}
                                << "The maximum capacity cannot be less than or equal to 0!";
    // 2147483648 is one above the largest signed 32-bit value. It is reported as not a valid
    // integer rather than as out of range.
    QTest::newRow("capacity beyond 32 bits") << QStringList{"capacity", "2147483648"}
                                             << "'2147483648' is not a valid integer value";
    // No --password-file is given, yet the value message comes first.
    QTest::newRow("cal-span 0, before any password") << QStringList{"cal-span", "0"}
                                                     << "The test weight cannot be less than or equal to 0!!!";
    // Only presets 0 and 1 exist; anything else gets the same message.
    QTest::newRow("preset 2") << QStringList{"preset", "2"} << "No division/capacity preset chosen!";
    QTest::newRow("preset -1") << QStringList{"preset", "-1"} << "No division/capacity preset chosen!";
    QTest::newRow("protocol 17") << QStringList{"protocol", "17"} << "Please choose a communication protocol";
    QTest::newRow("protocol x") << QStringList{"protocol", "x"} << "'x' is not a valid integer value";
    QTest::newRow("filter 10") << QStringList{"filter", "10"} << "The filter level must be 0 to 9";
    QTest::newRow("filter -1") << QStringList{"filter", "-1"} << "The filter level must be 0 to 9";
}

void TestCommands::valueChecks()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    TAnsweringModule module;
    const TCliResult r = FStation.Run(QStringList{"--port", module.Path()} + args);
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(r.ErrText(), "scales-cli: " + message + "\n");
    QCOMPARE(r.Out, QByteArray());
    // Gives any late bytes time to reach the module, so an empty Received does not just mean
    // nothing had arrived yet.
    Idle(50);
    QCOMPARE(module.Received, QByteArray());
}

void TestCommands::portNames_data()
{
    QTest::addColumn<QString>("form");  // how the pty's path is written
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("cause");  // why it did not open

    QTest::newRow("path") << "path" << 0 << "";
    QTest::newRow("bare device name") << "bare" << 0 << "";
    // A path that does not exist exits with 4 and gives the cause text alone.
    QTest::newRow("missing path") << "/dev/scales-cli-no-such-port" << 4 << "No such device";
    // COM40 is ttyUSB7 in the console's port map.
    if (!QFileInfo::exists("/dev/ttyUSB7"))
        QTest::newRow("COM name of a missing adapter") << "COM40" << 4 << "No such device";
}

void TestCommands::portNames()
{
    QFETCH(QString, form);
    QFETCH(int, status);
    QFETCH(QString, cause);

    TAnsweringModule module;
    QString port = form;
    // "path" passes the pty's full path; "bare" passes it without its leading "/dev/", which the
    // CLI must still open.
    if (form == "path")
        port = module.Path();
    else if (form == "bare")
        port = module.Path().mid(QStringLiteral("/dev/").size());
    const TCliResult r = FStation.Run({"--port", port, "zero"});
    QCOMPARE(r.ExitCode, status);
    if (status == 0) {
        // The zero frame arriving proves the port was opened under the form given.
        QCOMPARE(module.Received, Hex("01 22 00 00 00 00 23"));
        return;
    }
    // One line, the cause alone: no "does not exist or is in use" to
    // contradict it.
    QCOMPARE(r.ErrText(), QString("scales-cli: cannot open the port %1: %2\n").arg(port, cause));
}

void TestCommands::savedPort_data()
{
    QTest::addColumn<QByteArray>("settings");  // %1 stands for the pty's path
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("port and baud rate saved") << QByteArray("[COMMUNICATION]\nCOM=%1\nBAUDRATE=19200\n")
                                              << QStringList{"zero"} << 0 << "";
    QTest::newRow("names in any case") << QByteArray("[communication]\ncom=%1\n") << QStringList{"zero"} << 0 << "";
    // The saved COM points to a missing device, yet the run succeeds, so --port replaces the saved
    // value.
    QTest::newRow("--port wins") << QByteArray("[COMMUNICATION]\nCOM=/dev/scales-cli-no-such-port\n")
                                 << QStringList{"--port", "%1", "zero"} << 0 << "";
    // An empty settings column means no settings file, and with no --port the run stops at exit
    // status 1.
    QTest::newRow("no settings file") << QByteArray() << QStringList{"zero"} << 1
                                      << "scales-cli: no port: give --port PORT, or open one in the console first";
    QTest::newRow("a rate the console lacks") << QByteArray("[COMMUNICATION]\nCOM=%1\nBAUDRATE=14400\n")
                                              << QStringList{"zero"} << 1
                                              << "scales-cli: 14400 is not one of the console's baud rates";
    QTest::newRow("an empty rate") << QByteArray("[COMMUNICATION]\nCOM=%1\nBAUDRATE=\n") << QStringList{"zero"} << 1
                                   << "scales-cli: '' is not a valid integer value";
    // 14400 would be refused, as in the row above, but --baud overrides the saved rate.
    QTest::newRow("--baud wins") << QByteArray("[COMMUNICATION]\nCOM=%1\nBAUDRATE=14400\n")
                                 << QStringList{"--baud", "115200", "zero"} << 0 << "";
}

void TestCommands::savedPort()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);

    TAnsweringModule module;
    // replace edits the row's copy in place, putting the pty's path where %1 stands before the
    // settings are written.
    QVERIFY(FStation.WriteSettings(settings.replace("%1", module.Path().toLocal8Bit())));
    args.replaceInStrings("%1", module.Path());
    const TCliResult r = FStation.Run(args);
    // Clears the settings before any comparison, since a failing QCOMPARE returns from the slot
    // and would leave this row's file for later rows.
    QVERIFY(FStation.WriteSettings({}));
    QCOMPARE(r.ExitCode, status);
    // On success stderr must be entirely empty; on failure only the start of the message is
    // compared.
    if (error.isEmpty())
        QCOMPARE(r.Err, QByteArray());
    else
        QVERIFY2(r.ErrText().startsWith(error), r.Err.constData());
    // A success sends exactly the zero frame; any failure sends nothing.
    QCOMPARE(module.Received, status == 0 ? Hex("01 22 00 00 00 00 23") : QByteArray());
}

// The console (here: this test) holds the port; the third line names it.
void TestCommands::busyPort()
{
    TAnsweringModule module;
    // Opening the port from this test process makes the CLI find it held by another program.
    TComm holder;
    holder.CommName = module.Path();
    holder.StartComm();
    const TCliResult r = FStation.Run({"--port", module.Path(), "zero"});
    QCOMPARE(r.ExitCode, 4);
    // The cause alone, with the holder's name: not the window's "does not
    // exist or is in use" above it.
    QCOMPARE(r.ErrText(), QString("scales-cli: cannot open the port %1: In use by another program (%2, process %3)\n")
                              .arg(module.Path(), ProcessName(QCoreApplication::applicationPid()))
                              .arg(QCoreApplication::applicationPid()));
    // A port that cannot be opened carries no bytes.
    QCOMPARE(module.Received, QByteArray());
}

// The adapter pulled while the command waits: no answer can come.
void TestCommands::lostWhileWaiting()
{
    // Held through a pointer so that it can be destroyed while the CLI still waits, as if the
    // adapter were pulled.
    auto module = std::make_unique<TAnsweringModule>();
    bool bPulled = false;
    // Runs when the zero frame arrives. It flags that the wait has begun and returns nothing, so
    // no answer is given.
    module->Answer = [&](const QByteArray&) {
        bPulled = true;
        return QByteArray();
    };
    // Started with Process rather than Run, so the test can act while the CLI is still running.
    const std::unique_ptr<QProcess> p = FStation.Process({"--port", module->Path(), "zero"});
    p->start();
    // Waits up to 10000 ms for the frame; only after that is the CLI certainly waiting for an
    // answer.
    QVERIFY(IdleUntil([&] { return bPulled; }, 10000));
    // Destroys the module in the middle of the wait.
    module.reset();
    const TCliResult r = Finish(*p);
    // A lost port exits with 5, distinct from 3, which is silence on a port that is still open.
    QCOMPARE(r.ExitCode, 5);
    QCOMPARE(r.ErrText(), QString("scales-cli: zero: the port was lost\n"));
}

SCALES_TEST_CLASS("commands", TestCommands);

#include "tst_commands.moc"
