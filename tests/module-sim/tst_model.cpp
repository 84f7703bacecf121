// The simulated module's errors, which calibration corrects or cannot, and
// its numbers bounded to their ranges: in-process, on the test's own clock.
#include "CommandScript.h"
#include "ModuleSimBoard.h"
#include "TestRunner.h"

#include <QtTest>

#include <cmath>

using namespace modulesim;
using std::chrono::milliseconds;

using modulesimtest::Frame;
using modulesimtest::Streaming20;
using modulesimtest::TBoard;

// Each test reads the simulator only through the records a TBoard collected, on the board's own
// clock, so minutes of drift or creep pass in no wall time; boards stream 20 records a second
// unless options change that.
class TestModel : public QObject {
    Q_OBJECT

private slots:
    void refusedNumbers_data();
    void refusedNumbers();
    void largestNumbersStayInRange_data();
    void largestNumbersStayInRange();
    void calibrationModel_data();
    void calibrationModel();
    void noiseRepeatsWithItsSeed();
};

// Each row pairs a command line with the exact message ParseCommand must give: values past either
// bound, words, a missing argument, a fraction where a whole number is needed, and NaN.
void TestModel::refusedNumbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("wait 1e13") << "wait 1e13" << R"(wait: MS must be a number from 0 to 86400000 (not "1e13"))";
    QTest::newRow("sleep a day and a ms") << "sleep 86400001"
                                          << R"(sleep: MS must be a number from 0 to 86400000 (not "86400001"))";
    QTest::newRow("unstable 1e19") << "unstable 1e19"
                                   << R"(unstable: MS must be a number from 0 to 86400000 (not "1e19"))";
    QTest::newRow("unstable of a word") << "unstable long"
                                        << R"(unstable: MS must be a number from 0 to 86400000 (not "long"))";
    QTest::newRow("rate 1e-10") << "rate 1e-10" << R"(rate: N must be a number from 0.01 to 1000 (not "1e-10"))";
    QTest::newRow("rate of the smallest double") << "rate 2.2250738585072014e-308"
        << R"(rate: N must be a number from 0.01 to 1000 (not "2.2250738585072014e-308"))";
    QTest::newRow("load 1e19") << "load 1e19"
                               << R"(load: GRAMS must be a number from -1000000000 to 1000000000 (not "1e19"))";
    QTest::newRow("load -1e19") << "load -1e19"
                                << R"(load: GRAMS must be a number from -1000000000 to 1000000000 (not "-1e19"))";
    // With no argument the message quotes an empty string.
    QTest::newRow("load without grams") << "load" << R"(load: GRAMS must be a number from -1000000000 to 1000000000 (not ""))";
    QTest::newRow("drift 1e300") << "drift 1e300"
                                 << R"(drift: GRAMS must be a number from -1000000000 to 1000000000 (not "1e300"))";
    QTest::newRow("sensitivity 1e9") << "sensitivity 1e9"
                                     << R"(sensitivity: F must be a number from 0.001 to 1000 (not "1e9"))";
    QTest::newRow("corner 5") << "corner 5" << R"(corner: N must be a whole number from 0 to 4 (not "5"))";
    QTest::newRow("corner 1.5") << "corner 1.5" << R"(corner: N must be a whole number from 0 to 4 (not "1.5"))";
    QTest::newRow("NaN") << "load nan" << R"(load: GRAMS must be a number from -1000000000 to 1000000000 (not "nan"))";
}

void TestModel::refusedNumbers()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    // The parse alone is checked here; the same line then goes to a live board to show it leaves
    // no trace.
    const TCommand c = ParseCommand(line.toStdString());
    QCOMPARE(int(c.Verb), int(TCommand::TVerb::Bad));
    QCOMPARE(QString::fromStdString(c.Error), message);

    // Refused, they change nothing: a preset then the huge load, and the
    // board goes on weighing what it weighed.
    TBoard board;
    // The preset frame comes first, so the refused line meets a board already in a non-default
    // state.
    board.Send(Frame(scales::cmdSetPreset, 0));
    board.Command("load 1500");
    board.Command(line);
    // Until's result is not checked; the QCOMPARE after it reports the record actually seen.
    board.Until([&] { return board.LastRecord() == "WS+001500"; }, milliseconds(10000));
    QCOMPARE(board.LastRecord(), QByteArray("WS+001500"));
    board.Command("wait 0");  // the source is not held back
    // 700 differs from 1500, so this proves the board still follows new loads after the refused
    // line.
    board.Command("load 700");
    board.Until([&] { return board.LastRecord() == "WS+000700"; }, milliseconds(10000));
    QCOMPARE(board.LastRecord(), QByteArray("WS+000700"));
}

// Each row's steps must end in the saturated record, plus or minus 999999: "WO" where the rows
// expect an overload, "WS-999999" for the preset row with the smallest load.
void TestModel::largestNumbersStayInRange_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("largest load, largest gain")
        << QStringList{"sensitivity 1000", "load 1000000000"} << QByteArray("WO+999999");
    QTest::newRow("smallest load, largest gain, a preset")
        << QStringList{"frame 29 0", "sensitivity 1000", "load -1000000000"} << QByteArray("WS-999999");
    QTest::newRow("largest drift") << QStringList{"drift 1000000000"} << QByteArray("WO+999999");
    // Calibrating the span with 1 g named while 0.001 g lies on the pan scales the gain about a
    // thousandfold; the largest load must still stay within the record's six digits.
    QTest::newRow("a span calibrated on 1 g, then the largest load")
        << QStringList{"load 0.001", "frame 36 0", "frame 27 1", "load 1000000000"} << QByteArray("WO+999999");
}

// Steps starting "frame " are sent as frames, the rest as commands; after each frame a second of
// board time passes so its answer is out before the next step.
void TestModel::largestNumbersStayInRange()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, record);
    TBoard board;
    for (const QString& step : steps) {
        if (step.startsWith("frame ")) {
            const QStringList parts = step.split(' ');
            // The code is hex and the value decimal: "frame 29 0" sends code 0x29 with value 0.
            board.Send(Frame(std::uint8_t(parts[1].toInt(nullptr, 16)), parts[2].toInt()));
            board.Advance(milliseconds(1000));
        } else {
            board.Command(step);
        }
    }
    // Twenty seconds of board time, enough for the saturated reading to settle.
    board.Until([&] { return board.LastRecord() == record; }, milliseconds(20000));
    QCOMPARE(board.LastRecord(), record);
}

// Options are name=value pairs that calibrationModel writes into TScaleErrors before building the
// board.
void TestModel::calibrationModel_data()
{
    // Steps: commands, "frame CODE VALUE" (code in hex), "after MS",
    // "expect RECORD" (once stable and the same for a second) or "now
    // RECORD" (the last record).
    QTest::addColumn<QStringList>("options");  // option=value of TScaleErrors
    QTest::addColumn<QStringList>("steps");

    // In the non-linear row, 2500 g is a sixth of 15000, so 4 x 9 x (1/6)(5/6) = 5 g and
    // WS+002505; 10000 g gives 8 g and 7500 g gives 9 g, which calibration at 0 and 15000 cannot
    // remove.
    const QStringList set15kg{"frame 25 15000", "frame 24 1"};
    QTest::newRow("a zero error, corrected by zero calibration")
        << QStringList{"zero=300"}
        << set15kg + QStringList{"expect WS+000300", "frame 26 0", "expect WS+000000", "load 1000", "expect WS+001000"};
    // Span error is a percentage: 15000 g x 1.018 = 15270, which span calibration at 15000 brings
    // back to 15000 and to 7500 at half load.
    QTest::newRow("a span error, corrected by span calibration")
        << QStringList{"span=1.8"}
        << QStringList{"frame 25 30000", "frame 24 1", "load 15000", "expect WS+015270", "frame 27 15000", "expect WS+015000", "load 7500",
                                 "expect WS+007500"};
    // A parabola through 0 and Max: 4 x 9 g x (m/Max)(1 - m/Max).
    QTest::newRow("0.06 % non-linear on 15 kg: 5, 8 and 9 g, kept by calibration")
        << QStringList{"nonlinearity=0.06", "zero=300", "span=1.8"}
        << set15kg + QStringList{"frame 26 0", "load 15000", "after 3000", "frame 27 15000", "expect WS+015000",
                                 "load 2500", "expect WS+002505", "load 10000", "expect WS+010008", "load 7500",
                                 "expect WS+007509", "load 100", "expect WS+000100", "load 0", "expect WS+000000"};
    // corner2 sets CornerError[1], so "corner 2" reads 5000 + 0.2 % = 5010, while corners 1 and 0
    // read the load as it is.
    QTest::newRow("a corner error") << QStringList{"corner2=0.2"}
        << QStringList{"load 5000", "expect WS+005000", "corner 2", "expect WS+005010", "corner 1",
                       "expect WS+005000", "corner 0", "expect WS+005000"};
    // Drift changes the reading with time, so "now" reads the record without waiting to settle: 10
    // minutes at 0.6 g gives 6 g, and 5 minutes after zeroing gives 3 g.
    QTest::newRow("drift of 0.6 g a minute, zeroed, drifting on")
        << QStringList{"driftRate=0.6"}
        << QStringList{"after 600000", "now WS+000006", "frame 26 0", "now WS+000000", "after 300000",
                       "now WS+000003"};
    // Fractional loads, as the change-point method adds them: the reading
    // is rounded to e (the one of its partial range), a half division up.
    QTest::newRow("fractional loads rounded to e")
        << QStringList{}
        << QStringList{"frame 24 5", "load 7502.4", "expect WS+007500", "load 7502.6", "expect WS+007505",
                       "load 7507.4", "expect WS+007505", "load 0.3", "expect WS+000000", "load -2.6", "expect WS-000005"};
    // With 2500 g the non-linearity adds 5 g; 2501 and 2502 read 2506 and 2507, still rounded to
    // 2505, and 2502.5 reads 2507.5, a half division, which rounds up to 2510.
    QTest::newRow("0.1 e pieces step the indication once")
        << QStringList{"nonlinearity=0.06"}
        << QStringList{"frame 24 5", "frame 25 15000", "load 2500", "expect WS+002505", "load 2501",
                       "expect WS+002505", "load 2502", "expect WS+002505", "load 2502.5", "expect WS+002510"};
    // After the preset, 5000.9 and 5001.1 round to steps of 2 g (5000, 5002) while 7502.6 rounds
    // to 5 g (7505).
    QTest::newRow("preset: e of the partial range")
        << QStringList{}
        << QStringList{"frame 29 0", "load 5000.9", "expect WS+005000", "load 5001.1", "expect WS+005002",
                       "load 7502.6", "expect WS+007505"};
    // The reading comes 1 % of the change short and creeps to the load.
    QTest::newRow("creep of 1 % over 10 s")
        << QStringList{"creep=1", "creepTime=10"}
        << QStringList{"frame 24 10", "load 10000", "after 1000", "now WS+009910", "after 60000", "now WS+010000",
                       "load 0", "after 1000", "now WS+000090", "after 60000", "now WS+000000"};
}

// An option name not handled below fails the test with that name, so a misspelt option cannot pass
// silently.
void TestModel::calibrationModel()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, steps);
    TSimOptions o = Streaming20();
    for (const QString& option : options) {
        const QString name = option.section('=', 0, 0);
        const double v = option.section('=', 1).toDouble();
        TScaleErrors& e = o.Errors;
        if (name == "zero") e.ZeroError = v;
        else if (name == "span") e.SpanError = v;
        else if (name == "nonlinearity") e.Nonlinearity = v;
        else if (name == "corner2") e.CornerError[1] = v;
        else if (name == "driftRate") e.DriftRate = v;
        else if (name == "creep") e.Creep = v;
        else if (name == "creepTime") e.CreepTime = v;
        else QFAIL(qPrintable(name));
    }
    TBoard board(o);
    // Two seconds at 20 records a second put about 40 records in Rx before the first step.
    board.Advance(milliseconds(2000));
    for (const QString& step : steps) {
        if (step.startsWith("frame ")) {
            const QStringList parts = step.split(' ');
            // The mark is taken before sending, so "OK" is looked for only in what came after this
            // frame.
            const qsizetype mark = board.Rx.size();
            board.Send(Frame(std::uint8_t(parts[1].toInt(nullptr, 16)), parts[2].toInt()));
            // Until's default limit is 5 seconds of board time.
            QVERIFY(board.Until([&] { return board.Since(mark).contains("OK"); }));
            board.Advance(milliseconds(600));  // past "C"
        } else if (step.startsWith("expect ")) {
            const QByteArray want = step.mid(7).toLatin1();
            const Clock::time_point deadline = board.Now + milliseconds(20000);
            for (;;) {
                // A reading counts as settled once it starts with "WS" and the record is the same
                // a second later; a changing reading keeps the loop going.
                const QByteArray before = board.LastRecord();
                board.Advance(milliseconds(1000));
                if (before.startsWith("WS") && board.LastRecord() == before)
                    break;
                // Checked after each second, so the loop runs at most about 20 times before
                // failing.
                QVERIFY2(board.Now < deadline, "the reading did not settle");
            }
            QCOMPARE(board.LastRecord(), want);
        } else if (step.startsWith("now ")) {
            // "now" compares the last record at once, with no settling.
            QCOMPARE(board.LastRecord(), step.mid(4).toLatin1());
        } else if (step.startsWith("after ")) {
            board.Advance(milliseconds(step.mid(6).toInt()));
        } else {
            board.Command(step);
        }
    }
}

// The same seed must give the same bytes, another seed different ones, and with zero noise the
// seed must not matter.
void TestModel::noiseRepeatsWithItsSeed()
{
    auto run = [](std::uint32_t seed, double noise) {
        TSimOptions o = Streaming20();
        o.Load = 5000;
        o.Errors.Noise = noise;
        o.Errors.Seed = seed;
        TBoard board(o);
        board.Advance(milliseconds(100000));  // 2000 records
        return board.Rx;
    };
    const QByteArray a = run(7, 5), b = run(7, 5), c = run(8, 5);
    QCOMPARE(a, b);
    QVERIFY(a != c);
    // Without noise no random draw reaches the records, so seeds 7 and 8 give identical output.
    QCOMPARE(run(7, 0), run(8, 0));

    // The readings' spread is the standard deviation asked for.
    double sum = 0, squares = 0;
    int n = 0;
    // Each "WS+" match is one record; i += 3 steps past the match so the search moves on to the
    // next record.
    for (qsizetype i = 0; (i = a.indexOf("WS+", i)) >= 0; i += 3, ++n) {
        // The six digits after "WS+" less the load: "WS+005003" gives 3.
        const double w = a.mid(i + 3, 6).toDouble() - 5000;
        sum += w;
        squares += w * w;
    }
    // About 2000 records are expected; fewer than 1900 means the stream itself fell short.
    QVERIFY(n > 1900);
    // Population standard deviation, from the mean of squares less the square of the mean.
    const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
    // The spread must lie within 10 % of the asked 5 g, and the mean within half a gram of the
    // load.
    QVERIFY2(std::fabs(mean) < 0.5 && sd > 4.5 && sd < 5.5, qPrintable(QString("mean %1, sd %2").arg(mean).arg(sd)));
}

SCALES_TEST_CLASS("model", TestModel);

#include "tst_model.moc"
