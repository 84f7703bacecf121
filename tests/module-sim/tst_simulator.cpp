// The simulated module in-process, on a clock of the test's own: the weight
// model, the request reader, the command reader, pacing and back-pressure.
#include "CommandFrame.h"
#include "ModuleSimBoard.h"
#include "ModuleSimRecords.h"
#include "CommandScript.h"
#include "RequestReader.h"
#include "Simulator.h"
#include "TestRunner.h"

#include <QtTest>

#include <functional>

using namespace modulesim;
using std::chrono::milliseconds;

using modulesimtest::Frame;
using modulesimtest::LastRecordIn;
using modulesimtest::RecordCount;
using modulesimtest::Streaming20;
using modulesimtest::TBoard;

namespace {

using TKind = TRequest::TKind;

// Requests as "frame:01 22 ...|junk:41 " for comparison.
QString Describe(const std::vector<TRequest>& requests)
{
    // Each request becomes "kind:hex" and the parts are joined with '|'. The hex is trimmed so
    // that it matches the expected rows, which end without a blank. An empty vector gives an empty
    // string, which the rows use for "no request".
    QStringList parts;
    for (const TRequest& r : requests) {
        // Any kind other than Frame, Legacy or Junk prints as "incomplete"; only the expiry tests
        // expect that word.
        const char* kind = r.Kind == TKind::Frame    ? "frame"
                           : r.Kind == TKind::Legacy ? "legacy"
                           : r.Kind == TKind::Junk   ? "junk"
                                                     : "incomplete";
        parts << QString("%1:%2").arg(kind, QString::fromStdString(Hex(r.Bytes)).trimmed());
    }
    return parts.join('|');
}

// A fixed start point on the test's own clock. The reader calls are given it, or offsets from it,
// instead of the real time, so every timing below is exact.
const Clock::time_point T0 = Clock::time_point{} + std::chrono::hours(1);

}  // namespace

// The tests fall into three groups. The first covers the byte-level request reader. The second
// covers the text command parser and line splitter. The third drives a whole TBoard, whose time
// only moves when the test calls Advance or Until.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void readerSplitsRequests_data();
    void readerSplitsRequests();
    void readerJoinsARequestSplitAnywhere();
    void readerExpiresAnUnfinishedRequest_data();
    void readerExpiresAnUnfinishedRequest();
    void frameFields();

    void parseCommand_data();
    void parseCommand();
    void linesSplitAcrossReads();

    void answersFrames_data();
    void answersFrames();
    void junkIsAnsweredOncePerChunk();
    void weightModel_data();
    void weightModel();
    void busyStatusLasts_data();
    void busyStatusLasts();
    void filterSmoothsALoadStep_data();
    void filterSmoothsALoadStep();
    void protocol16SendsOnRequest();
    void silentAndForcedReplies();
    void refusedFrameChangesNothing_data();
    void refusedFrameChangesNothing();
    void readWeightAnsweredErSendsNoRecord();
    void streamsAtTheRate_data();
    void streamsAtTheRate();
    void floodKeepsToTheLineRate();
    void blockedLineDropsRecordsKeepsAnswers();
    void reopenFindsNoStaleRecords();
};

// Each row is fed to a fresh reader in one Read call; the expected string is Describe of what
// comes back.
void TestSimulator::readerSplitsRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("requests");
    QTest::newRow("frame") << Frame(scales::cmdZero) << "frame:01 22 00 00 00 00 23";
    // Two frames back to back come out as two requests: a frame is cut after its seventh byte.
    QTest::newRow("two frames") << Frame(scales::cmdTare) + Frame(scales::cmdZero)
                                << "frame:01 23 00 00 00 00 22|frame:01 22 00 00 00 00 23";
    QTest::newRow("legacy") << QByteArray("\x05\x11", 2) << "legacy:05 11";
    // Every byte before a lead is gathered into one junk request, not one request per byte.
    QTest::newRow("junk up to a lead") << QByteArray("AB") + Frame(scales::cmdZero)
                                       << "junk:41 42|frame:01 22 00 00 00 00 23";
    QTest::newRow("junk up to a legacy lead") << QByteArray("A\x05\x11", 3) << "junk:41|legacy:05 11";
    // A 05 followed by anything but 11 does not start a legacy request; with no later lead, the
    // 05, the 12 and the 'Z' all end up in one junk run.
    QTest::newRow("legacy lead, wrong second byte") << QByteArray("\x05\x12Z", 3) << "junk:05 12 5A";
    // The first 05 turns to junk once the next byte is not 11, but that next 05 can still start
    // the legacy request "05 11".
    QTest::newRow("legacy lead twice") << QByteArray("\x05\x05\x11", 3) << "junk:05|legacy:05 11";
    // 02 is not a lead, so the whole seven bytes are junk even though they are frame-shaped.
    QTest::newRow("wrong lead") << QByteArray("\x02\x22\x00\x00\x00\x00\x20", 7) << "junk:02 22 00 00 00 00 20";
    // A frame is taken by its length; its check byte is the simulator's to judge.
    QTest::newRow("lead inside a frame") << QByteArray("\x01\x01\x22\x00\x00\x00\x23", 7)
                                         << "frame:01 01 22 00 00 00 23";
    // Three bytes of a frame yield nothing yet; the reader keeps them and waits, as the expiry
    // rows show.
    QTest::newRow("unfinished frame waits") << QByteArray("\x01\x22\x00", 3) << "";
}

void TestSimulator::readerSplitsRequests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, requests);
    TRequestReader reader;
    // The whole input goes in at one call and one instant.
    QCOMPARE(Describe(reader.Read(bytes.constData(), std::size_t(bytes.size()), T0)), requests);
}

// Splits one stream at every inner position and checks that two reads give the same requests as
// one read. This proves the reader keeps a partial request between calls.
void TestSimulator::readerJoinsARequestSplitAnywhere()
{
    // The stream is a 7-byte frame, a 2-byte legacy request and another 7-byte frame. That is 16
    // bytes, so the loop tries splits at 1 through 15, cutting inside each request and on each
    // boundary.
    const QByteArray bytes = Frame(scales::cmdSetFilter, 6) + QByteArray("\x05\x11", 2) + Frame(scales::cmdReset);
    TRequestReader whole;
    const QString expected = Describe(whole.Read(bytes.constData(), std::size_t(bytes.size()), T0));
    for (qsizetype at = 1; at < bytes.size(); ++at) {
        TRequestReader reader;
        std::vector<TRequest> got = reader.Read(bytes.constData(), std::size_t(at), T0);
        // The second Read must finish whatever the first left pending; its requests are appended
        // after the first call's.
        for (TRequest& r : reader.Read(bytes.constData() + at, std::size_t(bytes.size() - at), T0))
            got.push_back(std::move(r));
        QVERIFY2(Describe(got) == expected, qPrintable(QString("split at %1: %2").arg(at).arg(Describe(got))));
        // Once both halves are in, nothing may be left pending, so even a second later Expired
        // reports nothing.
        QVERIFY(!reader.Expired(T0 + milliseconds(1000)));
    }
}

void TestSimulator::readerExpiresAnUnfinishedRequest_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("gapMs");  // before the second part
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("checkMs");  // after the last byte
    QTest::addColumn<QString>("expired");
    // With no later byte, nothing is reported at exactly 200 ms, but it is at 201 ms. The wait is
    // therefore strictly more than 200 ms after the last byte.
    QTest::newRow("waits 200 ms") << QByteArray("\x01\x22", 2) << 0 << QByteArray() << 200 << "";
    QTest::newRow("expires after 200 ms") << QByteArray("\x01\x22", 2) << 0 << QByteArray() << 201
                                          << "incomplete:01 22";
    // A byte arriving at 150 ms restarts the wait. The check at 150 ms after it, 300 ms after the
    // first byte, still finds nothing expired.
    QTest::newRow("a later byte restarts the wait") << QByteArray("\x01\x22", 2) << 150 << QByteArray("\x00", 1)
                                                    << 150 << "";
    // A lone legacy lead expires the same way as a partial frame.
    QTest::newRow("legacy lead alone") << QByteArray("\x05", 1) << 0 << QByteArray() << 201 << "incomplete:05";
    // The frame is finished 199 ms after its start, inside the wait, so nothing is pending even
    // 1000 ms later.
    QTest::newRow("completed in time") << QByteArray("\x01\x22\x00", 3) << 199 << QByteArray("\x00\x00\x00\x23", 4)
                                       << 1000 << "";
}

void TestSimulator::readerExpiresAnUnfinishedRequest()
{
    QFETCH(QByteArray, first);
    QFETCH(int, gapMs);
    QFETCH(QByteArray, second);
    QFETCH(int, checkMs);
    QFETCH(QString, expired);
    TRequestReader reader;
    // The result is ignored; every row's first part is only an unfinished request, so it returns
    // nothing to check.
    reader.Read(first.constData(), std::size_t(first.size()), T0);
    const Clock::time_point last = T0 + milliseconds(gapMs);
    // With no second part, "last" is T0 itself. That branch checks that a request is not expired
    // the moment it is read.
    if (!second.isEmpty())
        reader.Read(second.constData(), std::size_t(second.size()), last);
    else
        QVERIFY(!reader.Expired(last));
    std::vector<TRequest> got;
    // Expired hands back the pending request, if any, as something that converts to bool and
    // dereferences.
    if (auto rest = reader.Expired(last + milliseconds(checkMs)))
        got.push_back(*rest);
    QCOMPARE(Describe(got), expired);
    if (!got.empty())
        QVERIFY(!reader.Expired(last + milliseconds(checkMs + 1000)));  // gone once reported
}

void TestSimulator::frameFields()
{
    const QByteArray bytes = Frame(scales::cmdCalibrateSpan, -2);
    TRequestReader reader;
    const auto requests = reader.Read(bytes.constData(), std::size_t(bytes.size()), T0);
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].Code(), std::uint8_t(scales::cmdCalibrateSpan));
    QCOMPARE(requests[0].Parameter(), -2);
    QVERIFY(requests[0].CheckMatches());
    TRequest bad = requests[0];
    // Flipping 0x40 in byte 3 breaks the check and flips 0x4000 in the parameter. Byte 3 therefore
    // carries bits 8 to 15 of the parameter. Since -2 already has bit 14 set, the new value is -2
    // ^ 0x4000 = -16386.
    bad.Bytes[3] = char(bad.Bytes[3] ^ 0x40);
    QVERIFY(!bad.CheckMatches());
    QCOMPARE(bad.Parameter(), -2 ^ 0x4000);
}

// The verb is stored in an int column and compared as an int.
void TestSimulator::parseCommand_data()
{
    using TVerb = TCommand::TVerb;
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("verb");
    QTest::addColumn<double>("number");
    QTest::addColumn<QByteArray>("text");
    // Number defaults to 0 and text to empty. Rows that only test the verb still check that those
    // fields stay empty.
    auto row = [](const char* name, const char* line, TVerb verb, double number = 0, const QByteArray& text = {}) {
        QTest::newRow(name) << QString::fromUtf8(line) << int(verb) << number << text;
    };
    row("blank", "   ", TVerb::Nothing);
    row("comment", "# load 5", TVerb::Nothing);
    row("load", "load 1500", TVerb::Load, 1500);
    // Leading blanks, a trailing "#" note, a decimal point and a minus sign are all accepted.
    row("load with decimals, blanks, a note", "  load -0.5  # lifted", TVerb::Load, -0.5);
    row("load without grams", "load", TVerb::Bad);
    row("load of words", "load heavy", TVerb::Bad);
    // "inf" is refused even though it reads as a number.
    row("load of infinity", "load inf", TVerb::Bad);
    // "unstable" without a number takes 1000.
    row("unstable default", "unstable", TVerb::Unstable, 1000);
    row("unstable", "unstable 250", TVerb::Unstable, 250);
    // Zero is refused for rate and sensitivity, and a negative wait is refused.
    row("rate 0", "rate 0", TVerb::Bad);
    row("wait", "wait 20", TVerb::Wait, 20);
    row("sleep", "sleep 20", TVerb::Wait, 20);
    row("wait backwards", "wait -1", TVerb::Bad);
    row("sensitivity 0", "sensitivity 0", TVerb::Bad);
    row("stream neither on nor off", "stream maybe", TVerb::Bad);
    row("status of two letters", "status SU", TVerb::Bad);
    row("reply of another word", "reply maybe", TVerb::Bad);
    // The blanks after "send" are dropped, and the \r and \n escapes become bytes.
    row("send with escapes", "send  OK\\r\\n", TVerb::Send, 0, "OK\r\n");
    row("send after a tab", "send\tOK", TVerb::Send, 0, "OK");
    // Unlike other verbs, send keeps its inner and trailing blanks.
    row("send keeps inner blanks", "send a  b ", TVerb::Send, 0, "a  b ");
    // The two valid \x escapes become bytes. "\xZZ" is not hex, so its backslash is dropped and
    // "xZZ" is kept as text. A doubled backslash gives one backslash, for six bytes in all.
    row("send hex", "send \\x01\\x22\\xZZ\\\\", TVerb::Send, 0, QByteArray("\x01\x22xZZ\\", 6));
    row("send nothing", "send", TVerb::Bad);
    row("exit", "exit", TVerb::Quit);
    row("drop", "drop", TVerb::Drop);
    row("plug", "plug", TVerb::Plug);
    row("drop with a word", "drop 5", TVerb::Bad);
    row("unknown", "jump 3", TVerb::Bad);
    // Verbs are matched case-sensitively.
    row("capitals", "LOAD 5", TVerb::Bad);
}

void TestSimulator::parseCommand()
{
    QFETCH(QString, line);
    QFETCH(int, verb);
    QFETCH(double, number);
    QFETCH(QByteArray, text);
    // All three fields are compared, so a Bad row must also leave Number at 0 and Text empty.
    const TCommand c = ParseCommand(line.toStdString());
    QCOMPARE(int(c.Verb), verb);
    QCOMPARE(c.Number, number);
    QCOMPARE(QByteArray::fromStdString(c.Text), text);
}

void TestSimulator::linesSplitAcrossReads()
{
    TLineSplitter splitter;
    std::deque<std::string> lines;
    // "load 1" has no line end yet, so it is held and no line comes out.
    splitter.Append("load 1", 6, lines);
    QVERIFY(lines.empty());
    // A line is finished by "\r\n" as well as by "\n", and the "\r" is not kept. The held "load 1"
    // is joined with "5" to make "load 15".
    splitter.Append("5\r\nta", 5, lines);
    splitter.Append("lk\nquit", 7, lines);
    // Finish emits the unterminated "quit" left at the end.
    splitter.Finish(lines);
    QCOMPARE(lines, (std::deque<std::string>{"load 15", "talk", "quit"}));
}

void TestSimulator::answersFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reply");
    QByteArray badCheck = Frame(scales::cmdZero);
    // Flipping the low bit of the check byte turns the zero frame's 23 into 22.
    badCheck[6] = char(badCheck[6] ^ 0x01);
    QTest::newRow("zero") << Frame(scales::cmdZero) << QByteArray("OK");
    QTest::newRow("filter level 6") << Frame(scales::cmdSetFilter, 6) << QByteArray("OK");
    QTest::newRow("preset 1") << Frame(scales::cmdSetPreset, 1) << QByteArray("OK");
    QTest::newRow("reset") << Frame(scales::cmdReset) << QByteArray("OK");
    QTest::newRow("wrong check byte") << badCheck << QByteArray("ER");
    QTest::newRow("unknown code") << Frame(0x30) << QByteArray("ER");
    QTest::newRow("wrong lead") << QByteArray("\x02\x22\x00\x00\x00\x00\x20", 7) << QByteArray("ER");
    // Out-of-range parameters are answered ER, while the in-range rows above (filter 6, preset 1)
    // get OK.
    QTest::newRow("filter level 10") << Frame(scales::cmdSetFilter, 10) << QByteArray("ER");
    QTest::newRow("protocol 17") << Frame(scales::cmdSetProtocol, 17) << QByteArray("ER");
    QTest::newRow("division 0") << Frame(scales::cmdSetDivision, 0) << QByteArray("ER");
    QTest::newRow("capacity 0") << Frame(scales::cmdSetCapacity, 0) << QByteArray("ER");
    QTest::newRow("preset 2") << Frame(scales::cmdSetPreset, 2) << QByteArray("ER");
    // A span calibration is refused when no load is on the board.
    QTest::newRow("span calibration with nothing on") << Frame(scales::cmdCalibrateSpan, 1000) << QByteArray("ER");
    QTest::newRow("incomplete frame") << QByteArray("\x01\x22\x00", 3) << QByteArray("ER");
}

void TestSimulator::answersFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reply);
    TBoard board;
    // Waiting for the first streamed record keeps start-up output before the mark.
    QVERIFY(board.Until([&] { return !board.LastRecord().isEmpty(); }));  // it streams from the start
    // Since(mark) returns only what arrives after this point.
    const qsizetype mark = board.Rx.size();
    board.Send(bytes);
    QVERIFY(board.Until([&] { return board.Since(mark).contains(reply); }));
    // The extra 300 ms gives any duplicate or late second reply time to show up.
    board.Advance(milliseconds(300));
    QCOMPARE(board.Since(mark).count(reply), 1);
    // The frame must never draw the opposite answer as well.
    QVERIFY(!board.Since(mark).contains(reply == "OK" ? "ER" : "OK"));
}

void TestSimulator::junkIsAnsweredOncePerChunk()
{
    TBoard board;
    // With streaming off, Rx holds nothing but replies.
    board.Command("stream off");
    board.Send("ab" + Frame(scales::cmdZero) + "cd\x05\x12" + Frame(scales::cmdTare));
    board.Advance(milliseconds(300));
    // The two junk runs in one sent chunk draw a single ER, and it comes after the two frames' OKs
    // rather than in stream order.
    QCOMPARE(board.Rx, QByteArray("OKOKER"));
}

void TestSimulator::weightModel_data()
{
    // Steps: commands, "wait" until settled, or "frame CODE VALUE" (code in hex).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("load settles") << QStringList{"load 1500"} << QByteArray("WS+001500");
    QTest::newRow("negative") << QStringList{"load -20"} << QByteArray("WS-000020");
    QTest::newRow("division value rounds") << QStringList{"load 1502", "frame 24 5"} << QByteArray("WS+001500");
    QTest::newRow("division value rounds up") << QStringList{"load 1503", "frame 24 5"} << QByteArray("WS+001505");
    // The tare is taken at 800, so a later 1000 shows 200.
    QTest::newRow("tare") << QStringList{"load 800", "wait", "frame 23 0", "load 1000"} << QByteArray("WS+000200");
    QTest::newRow("zero") << QStringList{"drift 30", "wait", "frame 22 0"} << QByteArray("WS+000000");
    QTest::newRow("zero clears the tare")
        << QStringList{"load 800", "wait", "frame 23 0", "wait", "frame 22 0", "load 1000"} << QByteArray("WS+000200");
    QTest::newRow("over capacity") << QStringList{"frame 25 1000", "load 1500"} << QByteArray("WO+001500");
    QTest::newRow("within capacity") << QStringList{"frame 25 1000", "load 1000"} << QByteArray("WS+001000");
    // With a capacity of 1000 and a division of 1, 1009 is still stable and 1010 is overloaded.
    // Overload starts ten divisions above capacity.
    QTest::newRow("nine divisions over capacity")
        << QStringList{"frame 25 1000", "load 1009"} << QByteArray("WS+001009");
    QTest::newRow("ten divisions over capacity")
        << QStringList{"frame 25 1000", "load 1010"} << QByteArray("WO+001010");
    // 7003 shows as 7005, and 20004 in the other preset shows as 20000, so readings round to
    // coarser steps in the upper intervals.
    QTest::newRow("preset 6/15 kg, upper interval")
        << QStringList{"frame 29 0", "load 7003"} << QByteArray("WS+007005");
    QTest::newRow("preset 6/15 kg, lower interval")
        << QStringList{"frame 29 0", "load 1000.6"} << QByteArray("WS+001000");
    QTest::newRow("preset 15/30 kg, upper interval")
        << QStringList{"frame 29 1", "load 20004"} << QByteArray("WS+020000");
    QTest::newRow("preset 15/30 kg, lower interval")
        << QStringList{"frame 29 1", "load 1003"} << QByteArray("WS+001005");
    QTest::newRow("division value ends the preset")
        << QStringList{"frame 29 0", "frame 24 1", "load 1001"} << QByteArray("WS+001001");
    // A drift of 50 shows as 1050 on a 1000 load unless a zero calibration was taken first.
    QTest::newRow("zero calibration")
        << QStringList{"drift 50", "wait", "frame 26 0", "wait", "load 1000"} << QByteArray("WS+001000");
    QTest::newRow("drift without calibration") << QStringList{"drift 50", "load 1000"} << QByteArray("WS+001050");
    // Sensitivity 1.1 makes 1000 read 1100. A span calibration at 1000 corrects this, so 500 then
    // reads 500.
    QTest::newRow("span calibration")
        << QStringList{"sensitivity 1.1", "load 1000", "wait", "frame 27 1000", "wait", "load 500"}
        << QByteArray("WS+000500");
    QTest::newRow("sensitivity without calibration")
        << QStringList{"sensitivity 1.1", "load 1000"} << QByteArray("WS+001100");
    // A reset drops the tare taken at 800, so the full 800 shows again.
    QTest::newRow("reset clears zero and tare")
        << QStringList{"load 800", "wait", "frame 23 0", "frame 34 0", "wait"} << QByteArray("WS+000800");
    QTest::newRow("debug state") << QStringList{"frame 32 0"} << QByteArray("WD+000000");
    QTest::newRow("debug state off again") << QStringList{"frame 32 0", "frame 32 0"} << QByteArray("WS+000000");
    QTest::newRow("forced status") << QStringList{"status I"} << QByteArray("WI+000000");
    QTest::newRow("forced status ends") << QStringList{"status I", "status auto"} << QByteArray("WS+000000");
    // Even when under capacity, the six digits cap at 999999.
    QTest::newRow("beyond six digits") << QStringList{"frame 25 2000000", "load 1234567"} << QByteArray("WS+999999");
    // An empty record means the reading must stay unstable ("WU") indefinitely.
    QTest::newRow("shaking") << QStringList{"load 300", "unstable 60000"} << QByteArray();  // "WU..."
}

void TestSimulator::weightModel()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, record);
    TBoard board;
    for (const QString& step : steps) {
        // Reads the record, runs 500 ms and compares. It stops only when a stable record is
        // unchanged across the step, and gives up after 15 s.
        if (step == "wait") {
            // Until the reading has settled on the last change: stable and
            // the same for half a second.
            const Clock::time_point deadline = board.Now + milliseconds(15000);
            for (;;) {
                const QByteArray before = board.LastRecord();
                board.Advance(milliseconds(500));
                if (before.startsWith("WS") && board.LastRecord() == before)
                    break;
                QVERIFY2(board.Now < deadline, "the reading did not settle");
            }
        } else if (step.startsWith("frame ")) {
            // The code is given in hex and the parameter in decimal. Waiting for the OK ensures
            // the frame has been taken before the next step.
            const QStringList parts = step.split(' ');
            const qsizetype mark = board.Rx.size();
            board.Send(Frame(std::uint8_t(parts[1].toInt(nullptr, 16)), parts[2].toInt()));
            QVERIFY(board.Until([&] { return board.Since(mark).contains("OK"); }));
        } else {
            board.Command(step);
        }
    }
    // For the shaking row, the reading must turn unstable and still be unstable 30 s later.
    if (record.isEmpty()) {
        QVERIFY(board.Until([&] { return board.LastRecord().startsWith("WU"); }));
        board.Advance(milliseconds(30000));
        QVERIFY(board.LastRecord().startsWith("WU"));
        return;
    }
    // The Until result is ignored so that QCOMPARE reports the actual record when they differ.
    board.Until([&] { return board.LastRecord() == record; }, milliseconds(10000));
    QCOMPARE(board.LastRecord(), record);
}

void TestSimulator::busyStatusLasts_data()
{
    QTest::addColumn<QByteArray>("frame");
    // The busy status letter shown while the frame's work lasts, for how many ms, and the sign and
    // digits once it is over.
    QTest::addColumn<char>("status");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QByteArray>("weight");  // sign and digits after the frame
    QTest::newRow("zero calibration") << Frame(scales::cmdCalibrateZero) << 'C' << 500 << QByteArray("+000000");
    QTest::newRow("span calibration") << Frame(scales::cmdCalibrateSpan, 1000) << 'C' << 500 << QByteArray("+001000");
    QTest::newRow("reset") << Frame(scales::cmdReset) << 'I' << 1000 << QByteArray("+001000");
}

void TestSimulator::busyStatusLasts()
{
    QFETCH(QByteArray, frame);
    QFETCH(char, status);
    QFETCH(int, ms);
    QFETCH(QByteArray, weight);
    TSimOptions options = Streaming20();
    options.Load = 1000;  // a span calibration wants a weight on
    TBoard board(options);
    // With streaming off, only records asked for by the legacy request appear. The second before
    // the frame lets the 1000 g load settle.
    board.Command("stream off");
    board.Advance(milliseconds(1000));
    board.Send(frame);
    board.Advance(milliseconds(10));
    // The frame gets its OK and nothing else.
    QCOMPARE(board.Rx, QByteArray("OK"));

    // Asked just before the end and just after it.
    auto ask = [&](milliseconds after) {
        board.Advance(after);
        board.Send(QByteArray("\x05\x11", 2));
        board.Advance(milliseconds(10));
        return board.LastRecord();
    };
    // Counting from the frame, the requests go out 20 ms before the busy time ends and 10 ms after
    // it. For reset that is at 980 ms (still "I") and at 1010 ms ("S").
    QCOMPARE(ask(milliseconds(ms - 30)), "W" + QByteArray(1, status) + weight);
    QCOMPARE(ask(milliseconds(20)), "WS" + weight);
}

void TestSimulator::filterSmoothsALoadStep_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("between");  // whether readings between the two loads show
    // Level 9 smooths the step through readings in between, while level 0 jumps straight to the
    // new load.
    QTest::newRow("level 9") << 9 << true;
    QTest::newRow("level 0") << 0 << false;
}

void TestSimulator::filterSmoothsALoadStep()
{
    QFETCH(int, level);
    QFETCH(bool, between);
    TBoard board;
    const qsizetype mark = board.Rx.size();
    board.Send(Frame(scales::cmdSetFilter, level));
    QVERIFY(board.Until([&] { return board.Since(mark).contains("OK"); }));
    board.Command("load 2000");
    board.Until([&] { return board.LastRecord() == "WS+002000"; }, milliseconds(15000));
    QCOMPARE(board.LastRecord(), QByteArray("WS+002000"));

    // On the way the reading passed through values between the two loads.
    bool seenBetween = false;
    const QByteArray seen = board.Since(mark);
    // Scans for 11-byte unstable records: "W", "U", a sign at i+2, six digits from i+3, and "\n"
    // at i+10.
    for (qsizetype i = 0; i + 11 <= seen.size(); ++i) {
        if (seen[i] == 'W' && seen[i + 1] == 'U' && seen[i + 10] == '\n') {
            const int w = seen.mid(i + 3, 6).toInt();
            // Only values clearly between 0 and 2000 count, so readings at either end do not.
            seenBetween = seenBetween || (w > 100 && w < 1900);
        }
    }
    QCOMPARE(seenBetween, between);
}

void TestSimulator::protocol16SendsOnRequest()
{
    TBoard board;
    board.Command("load 1200");
    board.Until([&] { return board.LastRecord() == "WS+001200"; }, milliseconds(10000));
    QCOMPARE(board.LastRecord(), QByteArray("WS+001200"));
    qsizetype mark = board.Rx.size();
    board.Send(Frame(scales::cmdSetProtocol, 16));
    QVERIFY(board.Until([&] { return board.Since(mark).contains("OK"); }));
    // Lets any record already on its way arrive before the quiet period is measured.
    board.Advance(milliseconds(200));

    mark = board.Rx.size();
    board.Advance(milliseconds(500));
    // Under protocol 16, nothing is sent unless asked for.
    QCOMPARE(board.Since(mark), QByteArray());  // quiet until asked

    board.Send(Frame(scales::cmdReadWeight));
    // ReadWeight draws OK followed by the record.
    QVERIFY(board.Until([&] { return board.Since(mark) == "OKWS+001200\r\n"; }));
    mark = board.Rx.size();
    board.Send(QByteArray("\x05\x11", 2));  // the legacy request: a record, no acknowledgement
    QVERIFY(board.Until([&] { return board.Since(mark) == "WS+001200\r\n"; }));

    mark = board.Rx.size();
    board.Send(Frame(scales::cmdSetProtocol, 0));
    // Going back to protocol 0 resumes streaming; three records prove it keeps going.
    QVERIFY(board.Until([&] { return RecordCount(board.Since(mark)) >= 3; }));
}

void TestSimulator::silentAndForcedReplies()
{
    TBoard board;
    QVERIFY(board.Until([&] { return !board.LastRecord().isEmpty(); }));
    // Streaming is still on, so an empty capture afterwards shows that silent stops records as
    // well as answers.
    board.Command("silent");
    board.Advance(milliseconds(300));
    qsizetype mark = board.Rx.size();
    board.Send(Frame(scales::cmdZero));
    board.Advance(milliseconds(600));
    QCOMPARE(board.Since(mark), QByteArray());

    board.Command("talk");
    // "reply er" forces ER even for a valid frame.
    board.Command("reply er");
    mark = board.Rx.size();
    board.Send(Frame(scales::cmdZero));
    QVERIFY(board.Until([&] { return board.Since(mark).contains("ER"); }));
    QVERIFY(!board.Since(mark).contains("OK"));

    board.Command("reply none");
    // "reply none" leaves the tare unanswered; with streaming off, the capture stays empty.
    board.Command("stream off");
    board.Advance(milliseconds(300));
    mark = board.Rx.size();
    board.Send(Frame(scales::cmdTare));
    board.Advance(milliseconds(600));
    QCOMPARE(board.Since(mark), QByteArray());

    board.Command("reply auto");
    // The mark is unchanged, so expecting exactly "OK\r\n" also proves the tare drew nothing.
    board.Command("send OK\\r\\n");
    QVERIFY(board.Until([&] { return board.Since(mark) == "OK\r\n"; }));

    // A frame half sent before "silent" is forgotten, not answered later.
    board.Send(QByteArray("\x01\x22", 2));
    board.Command("silent");
    board.Command("talk");
    mark = board.Rx.size();
    board.Advance(milliseconds(500));
    QCOMPARE(board.Since(mark), QByteArray());
}

void TestSimulator::refusedFrameChangesNothing_data()
{
    QTest::addColumn<QString>("reply");      // the reply mode the frame meets
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("answer");  // what comes back to it
    QTest::addColumn<QByteArray>("applied"); // the record once the frame is taken (reply auto)

    QByteArray badCheck = Frame(scales::cmdCalibrateZero);
    badCheck[6] = char(badCheck[6] ^ 0x01);
    const QByteArray zeroCal = Frame(scales::cmdCalibrateZero);
    // With 1530 on, taking the frame would read 0. Any other record shows it was refused.
    QTest::newRow("zero calibration, reply er") << "er" << zeroCal << QByteArray("ER") << QByteArray("WS+000000");
    QTest::newRow("zero calibration, reply none") << "none" << zeroCal << QByteArray() << QByteArray("WS+000000");
    // The check byte alone decides: a forced "reply ok" still sends OK but does not apply the bad
    // frame.
    QTest::newRow("zero calibration, wrong check byte") << "auto" << badCheck << QByteArray("ER") << QByteArray("WS+000000");
    QTest::newRow("zero calibration, wrong check byte, reply ok")
        << "ok" << badCheck << QByteArray("OK") << QByteArray("WS+000000");
    QTest::newRow("span calibration, reply er")
        << "er" << Frame(scales::cmdCalibrateSpan, 2000) << QByteArray("ER") << QByteArray("WS+002000");
    QTest::newRow("zero, reply er") << "er" << Frame(scales::cmdZero) << QByteArray("ER") << QByteArray("WS+000000");
    QTest::newRow("tare, reply none") << "none" << Frame(scales::cmdTare) << QByteArray() << QByteArray("WS+000000");
    // Once applied, division 100 rounds 1530 to 1500, and capacity 1000 makes 1530 an overload.
    QTest::newRow("division 100, reply er")
        << "er" << Frame(scales::cmdSetDivision, 100) << QByteArray("ER") << QByteArray("WS+001500");
    QTest::newRow("capacity 1000, reply er")
        << "er" << Frame(scales::cmdSetCapacity, 1000) << QByteArray("ER") << QByteArray("WO+001530");
    QTest::newRow("preset 0, reply none")
        << "none" << Frame(scales::cmdSetPreset, 0) << QByteArray() << QByteArray("WS+001530");
}

// A frame answered "ER", or not answered, leaves the module as it was; the
// same frame answered "OK" afterwards does change it, so the frame was one
// that would have.
void TestSimulator::refusedFrameChangesNothing()
{
    QFETCH(QString, reply);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, applied);
    TSimOptions options = Streaming20();
    // A load of 1530 sits on no multiple of 100 and above 1000 plus ten divisions, so each frame's
    // effect shows in the record.
    options.Load = 1530;
    TBoard board(options);
    QVERIFY(board.Until([&] { return board.LastRecord() == "WS+001530"; }));

    board.Command("reply " + reply);
    qsizetype mark = board.Rx.size();
    board.Send(frame);
    // This is long enough that a calibration's busy period, had it started, would be over.
    board.Advance(milliseconds(1500));  // past a calibration's "C"
    const QByteArray seen = board.Since(mark);
    QCOMPARE(seen.count("OK"), answer == "OK" ? 1 : 0);
    QCOMPARE(seen.count("ER"), answer == "ER" ? 1 : 0);
    QCOMPARE(board.LastRecord(), QByteArray("WS+001530"));
    // No "WC" record, so no calibration was started.
    QVERIFY(!seen.contains("WC"));

    board.Command("reply auto");
    // The frame as it should be: its check byte mended.
    QByteArray good = frame;
    // The check byte is the XOR of the first six bytes, for example 01 ^ 22 = 23 for the zero
    // frame. Recomputing it leaves good frames as they were and mends badCheck.
    good[6] = char(scales::XorSum(reinterpret_cast<const std::uint8_t*>(good.constData()), 6));
    mark = board.Rx.size();
    board.Send(good);
    QVERIFY(board.Until([&] { return board.Since(mark).contains("OK"); }));
    // The Until result is ignored so that QCOMPARE shows the actual record.
    board.Until([&] { return board.LastRecord() == applied; }, milliseconds(3000));
    QCOMPARE(board.LastRecord(), applied);
}

void TestSimulator::readWeightAnsweredErSendsNoRecord()
{
    TBoard board;
    board.Command("stream off");
    board.Command("reply er");
    board.Send(Frame(scales::cmdReadWeight));
    board.Advance(milliseconds(300));
    QCOMPARE(board.Rx, QByteArray("ER"));
    board.Command("reply auto");
    board.Send(Frame(scales::cmdReadWeight));
    board.Advance(milliseconds(300));
    // Rx keeps the earlier ER. The accepted request adds OK and then the record.
    QCOMPARE(board.Rx, QByteArray("EROKWS+000000\r\n"));
}

void TestSimulator::streamsAtTheRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("10 a second") << 10.0;
    QTest::newRow("20 a second") << 20.0;
    QTest::newRow("2 a second") << 2.0;
}

void TestSimulator::streamsAtTheRate()
{
    QFETCH(double, rate);
    // Default options apart from the rate; ten seconds should give ten times the rate in records,
    // within one.
    TSimOptions options;
    options.Rate = rate;
    TBoard board(options);
    board.Advance(milliseconds(10000));
    QVERIFY2(qAbs(RecordCount(board.Rx) - 10 * rate) <= 1, qPrintable(QString::number(RecordCount(board.Rx))));
}

void TestSimulator::floodKeepsToTheLineRate()
{
    // 115200 baud, ten bits a byte, eleven bytes a record.
    TSimOptions options;
    options.Flood = true;
    options.Load = 42;
    TBoard board(options);
    board.Advance(milliseconds(10000));
    // 115200 baud at ten bits per byte is 11520 bytes a second. At eleven bytes a record, ten
    // seconds hold 10 * 11520 / 11 = 10472 records in integer division.
    const int expected = 10 * 11520 / 11;
    QVERIFY2(qAbs(RecordCount(board.Rx) - expected) <= 2, qPrintable(QString::number(RecordCount(board.Rx))));
    QCOMPARE(LastRecordIn(board.Rx), QByteArray("WS+000042"));
    // The length is an exact multiple of 11, so no record was cut short.
    QCOMPARE(board.Rx.size(), 11 * RecordCount(board.Rx));  // whole records only

    // After a pause of the program the flood catches up on a little line
    // time only, not on all it missed.
    const qsizetype mark = board.Rx.size();
    // Moving Now forward without advancing acts like a stalled program. The next 10 ms step may
    // send at most 2048 bytes plus one record.
    board.Now += milliseconds(5000);
    board.Advance(milliseconds(10));
    QVERIFY2(board.Since(mark).size() <= 2048 + 11, qPrintable(QString::number(board.Since(mark).size())));
}

void TestSimulator::blockedLineDropsRecordsKeepsAnswers()
{
    TBoard board;
    // While blocked, records are produced but must not pile up. The two frames sent meanwhile
    // still need their answers.
    board.bLineBlocked = true;
    board.Advance(milliseconds(1000));
    board.Send(Frame(scales::cmdZero));
    board.Send(Frame(scales::cmdSetFilter, 10));
    board.Advance(milliseconds(1000));
    board.bLineBlocked = false;
    board.Advance(milliseconds(10));
    // The one record that was on its way when the line stopped, then both answers.
    QCOMPARE(board.Rx, QByteArray("WS+000000\r\nOKER"));
}

void TestSimulator::reopenFindsNoStaleRecords()
{
    TSimOptions options = Streaming20();
    options.Baud = 0;
    TBoard board(options);
    QVERIFY(board.Until([&] { return !board.LastRecord().isEmpty(); }));
    // Floods into a blocked line, then switches to forced status D so that every record built
    // afterwards starts "WD".
    board.bLineBlocked = true;
    board.Command("flood on");
    board.Advance(milliseconds(500));
    board.Command("flood off");
    board.Command("status D");
    board.Advance(milliseconds(300));

    const qsizetype mark = board.Rx.size();
    board.bLineBlocked = false;
    // After unblocking, the WD records must arrive promptly. At most one older WS, the one in
    // flight, may come first, so nothing produced during the block is delivered late.
    QVERIFY(board.Until([&] { return board.Since(mark).contains("WD"); }));
    board.Advance(milliseconds(300));
    QVERIFY2(board.Since(mark).count("WS") <= 1, qPrintable(QString::number(board.Since(mark).count("WS"))));
}

SCALES_TEST_CLASS("simulator", TestSimulator);
#include "tst_simulator.moc"
