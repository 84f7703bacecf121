// The procedure in-process, against a small model of a module on a
// synthetic clock: verdicts, a stop at an unanswered step and its retry,
// a lost line, an abort, manual capture and the approach to a load.
#include "CalibrationProcedure.h"
#include "TestRunner.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>

using namespace scales;
using namespace std::chrono;

namespace {

const TCalTime T0 = TCalTime(seconds(1700000000));

// A module whose raw reading errs by a zero error, a span error, a
// parabola through 0 and Max and a corner error, and which zero and span
// calibration correct as far as they can.
struct TModule {
    TScaleRange Range = TScaleRange::Single(1, 30000);
    double ZeroError = 0;     // grams
    double SpanError = 0;     // percent
    double Nonlinearity = 0;  // percent of Max, at Max/2
    double CornerError[5] = {};  // percent of the load
    std::function<double(int placement)> Offset;  // grams for the n-th placement
    std::function<double(TCalTime)> Stray;        // grams added to one reading
    double LeftOn = 0;                            // grams the operator forgot on the platform
    bool bIgnoreZeroCalibration = false;
    bool bShowsOverload = false;                  // "O" above Max + 9 e

    double Load = 0;
    int Corner = 0;
    int Placements = 0;
    double CalZero = 0;
    double Gain = 1;
    TCalTime UnstableUntil = T0;
    TCalTime BusyUntil = T0;

    double Raw() const
    {
        const double max = double(Range.Max());
        const double load = (Load + LeftOn) * (1 + CornerError[Corner] / 100);
        const double bend = 4 * Nonlinearity / 100 * load * (max - load) / max;
        return load * (1 + SpanError / 100) + bend + ZeroError + (Offset ? Offset(Placements) : 0);
    }

    TReading At(TCalTime now) const
    {
        const double gross = (Raw() - CalZero) / Gain + (Stray ? Stray(now) : 0);
        const int e = Range.EAt(std::llround(gross));
        const auto weight = std::int32_t(std::llround(gross / e) * e);
        char16_t status = now < BusyUntil ? u'C' : now < UnstableUntil ? u'U' : u'S';
        if (bShowsOverload && status != u'C' && weight > Range.Limit())
            status = u'O';
        return {status, weight, status == u'S'};
    }

    void Put(double load, int corner, TCalTime now)
    {
        Load = load;
        Corner = corner;
        ++Placements;
        UnstableUntil = now + milliseconds(400);
    }

    void Apply(const TCommandRequest& r, TCalTime now)
    {
        switch (r.Command) {
        case TCalibrationCommand::SetDivision: Range = TScaleRange::Single(r.Value, Range.Max()); break;
        case TCalibrationCommand::SetCapacity: Range = TScaleRange::Single(Range.FirstE(), r.Value); break;
        case TCalibrationCommand::SetPreset: Range = TScaleRange::Preset(r.Value); break;
        case TCalibrationCommand::CalibrateZero:
            if (!bIgnoreZeroCalibration)
                CalZero = Raw();
            BusyUntil = now + milliseconds(500);
            break;
        case TCalibrationCommand::CalibrateSpan:
            Gain = (Raw() - CalZero) / r.Value;
            BusyUntil = now + milliseconds(500);
            break;
        default: break;
        }
    }
};

// The host and the operator: readings every 100 ms, each request answered
// at once, and the load the procedure asks for put on when it asks.
struct TBench {
    explicit TBench(TCalibrationSetup setup) : Procedure(std::move(setup)) {}

    TCalibrationProcedure Procedure;
    TModule Module;
    TCalTime Now = T0;
    std::function<TAckResult(const TCommandRequest&, int attempt)> Answer;
    std::vector<TCommandRequest> Requests;
    bool bOperator = true;  // puts the loads on by itself
    bool bLineUp = true;

    static TRecordHeader Header()
    {
        TRecordHeader h;
        h.Serial = "QS-0001";
        h.Operator = "Li Wei";
        h.Station = "bench-3";
        h.ConsoleVersion = "1.0";
        h.Port = "/dev/ttyUSB0";
        h.Usb = TUsbIdentity{0x0403, 0x6001, "A10K3ZQ"};
        return h;
    }

    void Start() { Procedure.Start(Header(), Now); Serve(); }

    void Serve()
    {
        while (auto r = Procedure.TakeRequest()) {
            Requests.push_back(*r);
            int attempt = 0;
            for (const TCommandRequest& seen : Requests)
                attempt += seen == *r;
            const TAckResult result = Answer ? Answer(*r, attempt) : TAckResult::Ok;
            if (result == TAckResult::Ok || result == TAckResult::NoAnswer)
                Module.Apply(*r, Now);  // a lost answer still reached the module
            Procedure.Acknowledged(result, Now);
        }
    }

    // The step and row the operator last saw.
    TProcedureStep SeenStep = TProcedureStep::NotStarted;
    std::size_t SeenRow = 0;
    // A load to put on once the platform has been seen empty.
    std::optional<std::pair<TCalTime, double>> Then;

    void Tick()
    {
        Now += milliseconds(100);
        if (bOperator && (Procedure.Step() != SeenStep || Procedure.RowIndex() != SeenRow)) {
            SeenStep = Procedure.Step();
            SeenRow = Procedure.RowIndex();
            Then.reset();
            if (const auto load = Procedure.ExpectedLoad()) {
                const bool verifying = SeenStep == TProcedureStep::Verification;
                const TPlanRow* row = verifying ? &Procedure.Setup().Plan.Rows()[SeenRow] : nullptr;
                const int corner = row ? row->Corner : 0;
                if (row && row->Kind == TRowKind::Repeat && Module.Load != 0) {
                    // A repeated load is lifted and put on again.
                    Module.Put(0, corner, Now);
                    Then = {Now + milliseconds(300), double(*load)};
                } else if (*load != Module.Load || corner != Module.Corner || verifying) {
                    Module.Put(double(*load), corner, Now);
                }
            }
        }
        if (Then && Now >= Then->first) {
            Module.Put(Then->second, Module.Corner, Now);
            Then.reset();
        }
        if (bLineUp)
            Procedure.Reading(Module.At(Now), Now);
        Serve();
    }

    void Run(milliseconds span)
    {
        for (const TCalTime end = Now + span; Now < end;)
            Tick();
    }

    // Until finished or stopped, at most limit on the bench's clock.
    bool RunToRest(milliseconds limit = minutes(10))
    {
        for (const TCalTime end = Now + limit; Now < end; Tick())
            if (Procedure.Finished() || Procedure.Stopped())
                return true;
        return false;
    }
};

TCalibrationSetup Setup15kg(bool bInService = false, bool bOptional = false)
{
    TCalibrationSetup s;
    s.Range = TScaleRange::Single(5, 15000);
    s.Filter = 3;
    s.TestWeight = 15000;
    s.Kind = bInService ? TVerificationKind::InService : TVerificationKind::Initial;
    s.Plan = TTestPlan::Default(s.Range, TAccuracyClass::III, bOptional, bOptional);
    return s;
}

// The failed rows as "u2500 d7500 r7500 c2 R" (R: the repeatability).
QString Failed(const TCalibrationRecord& record)
{
    QStringList failed;
    for (const TVerificationRow& r : record.Rows) {
        if (r.bPass)
            continue;
        const char* k = r.Kind == TRowKind::Up ? "u" : r.Kind == TRowKind::Down ? "d" : r.Kind == TRowKind::ZeroReturn ? "z"
                        : r.Kind == TRowKind::Repeat ? "r" : "c";
        failed << (r.Kind == TRowKind::Corner ? QString("c%1").arg(r.Corner) : QString("%1%2").arg(k).arg(r.Load));
    }
    if (record.Repeatability && !record.Repeatability->bPass)
        failed << "R";
    return failed.join(' ');
}

QString Text(const TCalibrationMessage& m)
{
    return QString::fromStdString(m.Text());
}

// Where a run that did not end stands.
QString Where(const TBench& bench)
{
    const TCalibrationProcedure& p = bench.Procedure;
    const auto reason = p.WaitReason();
    return QString("step %1 row %2: %3 (%4); reading %5, load %6")
        .arg(int(p.Step()))
        .arg(p.RowIndex())
        .arg(Text(p.Instruction()), reason ? Text(*reason) : QString())
        .arg(p.LatestReading() ? p.LatestReading()->Weight : 0)
        .arg(bench.Module.Load);
}

}  // namespace

class TestProcedure : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void eccentricityFromTheCentre_data();
    void eccentricityFromTheCentre();
    void stopAndRetry_data();
    void stopAndRetry();
    void zeroCheckFails();
    void presetSendsNoCapacity();
    void lostLinePausesAndResumes();
    void abortLeavesIncompleteRecord();
    void manualCapture();
    void halfBuiltStackIsNotTaken();
    void badSetupAndHeader_data();
    void badSetupAndHeader();
    void systemNamesKeptAsText();
    void guardHoldsTheStep_data();
    void guardHoldsTheStep();
    void overloadIsAFailedRow_data();
    void overloadIsAFailedRow();
    void repetitionWaitsForTheLift_data();
    void repetitionWaitsForTheLift();
    void rowTakenAgain_data();
    void rowTakenAgain();
    void emptyAfterSpanFindsALoadLeftOn();
    void emptyAfterSpanBelowTheZeroRange();
    void overloadAtSpanIsSaid();
    void settledValueDecides_data();
    void settledValueDecides();
    void zeroRowsTakeTheMpeAtZero_data();
    void zeroRowsTakeTheMpeAtZero();
    void waitReasonNamesTheJudge();
};

void TestProcedure::verdicts_data()
{
    QTest::addColumn<double>("zeroError");
    QTest::addColumn<double>("spanError");
    QTest::addColumn<double>("nonlinearity");
    QTest::addColumn<bool>("bInService");
    QTest::addColumn<bool>("bOptional");   // repeatability and eccentricity rows
    QTest::addColumn<int>("corner2");      // error at corner 2, hundredths of a percent
    QTest::addColumn<int>("repeatStep");   // grams between the repeated placements
    QTest::addColumn<QString>("failed");

    QTest::newRow("zero and span errors are corrected") << 300.0 << 1.8 << 0.0 << false << true << 0 << 0 << "";
    // 5, 8 and 9 g off at 500 e, 2000 e and Max/2 (shown as 5, 10, 10); 2.5, 5 and 5 g allowed.
    QTest::newRow("0.06 % non-linear fails in the middle")
        << 300.0 << 1.8 << 0.06 << false << false << 0 << 0 << "u2500 u7500 u10000 d10000 d7500 d2500";
    QTest::newRow("0.06 % non-linear passes in service") << 0.0 << 0.0 << 0.06 << true << true << 0 << 0 << "";
    // 2.5 g off at 500 e shows as 5 g; 4.5 g at Max/2 as 5 g.
    QTest::newRow("0.03 % non-linear fails at 500 e only")
        << 0.0 << 0.0 << 0.03 << false << false << 0 << 0 << "u2500 d2500";
    QTest::newRow("a corner off by 0.2 %") << 0.0 << 0.0 << 0.0 << false << true << 20 << 0 << "c2";
    QTest::newRow("a corner off by 0.05 %") << 0.0 << 0.0 << 0.0 << false << true << 5 << 0 << "";
    QTest::newRow("repeated readings 10 g apart, each within 5 g")
        << 0.0 << 0.0 << 0.0 << false << true << 0 << 5 << "R";
}

void TestProcedure::verdicts()
{
    QFETCH(double, zeroError);
    QFETCH(double, spanError);
    QFETCH(double, nonlinearity);
    QFETCH(bool, bInService);
    QFETCH(bool, bOptional);
    QFETCH(int, corner2);
    QFETCH(int, repeatStep);
    QFETCH(QString, failed);

    TBench bench(Setup15kg(bInService, bOptional));
    bench.Module.ZeroError = zeroError;
    bench.Module.SpanError = spanError;
    bench.Module.Nonlinearity = nonlinearity;
    bench.Module.CornerError[2] = corner2 / 100.0;
    if (repeatStep) {
        // The repeated load lands -5, 0 and +5 g off.
        bench.Module.Offset = [&bench, repeatStep](int) {
            const TCalibrationProcedure& p = bench.Procedure;
            if (p.Step() != TProcedureStep::Verification || p.Setup().Plan.Rows()[p.RowIndex()].Kind != TRowKind::Repeat)
                return 0.0;
            int repeats = 0;
            for (const TVerificationRow& r : p.Record().Rows)
                repeats += r.Kind == TRowKind::Repeat;
            return double(repeatStep * (repeats - 1));
        };
    }
    bench.Start();
    QVERIFY2(bench.RunToRest(), qPrintable(Where(bench)));
    QVERIFY2(!bench.Procedure.Stopped(), qPrintable(Text(bench.Procedure.StopReason())));
    const TCalibrationRecord& r = bench.Procedure.Record();
    QVERIFY(r.bComplete);
    QCOMPARE(r.Rows.size(), bench.Procedure.Setup().Plan.Size());
    QCOMPARE(Failed(r), failed);
    QCOMPARE(r.Verdict, failed.isEmpty() ? TVerdict::Pass : TVerdict::Fail);
    QCOMPARE(int(r.Failures().size()), failed.isEmpty() ? 0 : int(failed.split(' ').size()));

    // What the record says of the calibration steps.
    QCOMPARE(r.Zero.Before, std::int32_t(std::llround(zeroError / 5) * 5));
    QCOMPARE(r.Zero.After, 0);
    QVERIFY(r.Zero.bPass && r.Span.bPass);
    QCOMPARE(r.Span.After, 15000);
    QCOMPARE(r.Settings.size(), std::size_t(4));
    for (const TVerificationRow& row : r.Rows) {
        QCOMPARE(row.Error, std::int64_t(row.Indication) - row.Load);
        QVERIFY(row.StableMs >= 2000);
        QVERIFY(row.CaptureUtcMs >= r.StartUtcMs && row.CaptureUtcMs <= r.EndUtcMs);
    }
    if (!failed.isEmpty() && failed != "R" && !failed.startsWith('c')) {
        // A failed row is named with its load, error and MPE.
        QCOMPARE(Text(r.Failures()[0]), QString("2500 g：误差 5 g，允许 ±2.5 g"));
    }
}

void TestProcedure::eccentricityFromTheCentre_data()
{
    QTest::addColumn<double>("centre");   // grams off where the load stands in the centre
    QTest::addColumn<double>("corner4");  // percent off at corner 4
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("failure");

    QTest::newRow("every position within") << 0.0 << 0.0 << "" << "";
    // 10 g too much at 5000 g, where ±5 g are allowed.
    QTest::newRow("the centre 10 g high") << 10.0 << 0.0 << "c0" << "中心 5000 g：误差 10 g，允许 ±5 g";
    QTest::newRow("corner 4 0.2 % low") << 0.0 << -0.2 << "c4" << "第 4 角 5000 g：误差 -10 g，允许 ±5 g";
}

// The eccentricity test asks for the load in the centre of the platform
// first, then at each corner, and judges every position against the MPE.
void TestProcedure::eccentricityFromTheCentre()
{
    QFETCH(double, centre);
    QFETCH(double, corner4);
    QFETCH(QString, failed);
    QFETCH(QString, failure);

    TCalibrationSetup setup = Setup15kg(false, false);
    setup.Plan = TTestPlan::Default(setup.Range, TAccuracyClass::III, false, true);
    TBench bench(setup);
    bench.Module.CornerError[4] = corner4;
    bench.Module.Offset = [&bench, centre](int) {
        const TCalibrationProcedure& p = bench.Procedure;
        if (p.Step() != TProcedureStep::Verification)
            return 0.0;
        const TPlanRow& row = p.Setup().Plan.Rows()[p.RowIndex()];
        return row.Kind == TRowKind::Corner && row.Corner == 0 ? centre : 0.0;
    };
    bench.Start();
    // What the operator is told at each eccentricity row.
    QStringList told;
    for (const TCalTime end = bench.Now + minutes(10); bench.Now < end && !bench.Procedure.Finished(); bench.Tick()) {
        const TCalibrationProcedure& p = bench.Procedure;
        if (p.Step() != TProcedureStep::Verification || p.Setup().Plan.Rows()[p.RowIndex()].Kind != TRowKind::Corner)
            continue;
        const QString text = Text(p.Instruction());
        if (told.isEmpty() || told.back() != text)
            told << text;
    }
    QVERIFY2(bench.Procedure.Finished(), qPrintable(Where(bench)));
    QCOMPARE(told, (QStringList{"请把 5000 g 砝码放在秤台中心", "请把 5000 g 砝码放在第 1 角", "请把 5000 g 砝码放在第 2 角",
                                "请把 5000 g 砝码放在第 3 角", "请把 5000 g 砝码放在第 4 角"}));
    const TCalibrationRecord& r = bench.Procedure.Record();
    QList<int> positions;
    for (const TVerificationRow& row : r.Rows)
        if (row.Kind == TRowKind::Corner) {
            positions << row.Corner;
            QCOMPARE(row.Load, 5000);
            QCOMPARE(row.Mpe, (TMpe{5, 2}));
        }
    QCOMPARE(positions, (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(Failed(r), failed);
    QCOMPARE(r.Verdict, failed.isEmpty() ? TVerdict::Pass : TVerdict::Fail);
    QStringList failures;
    for (const TCalibrationMessage& m : r.Failures())
        failures << Text(m);
    QCOMPARE(failures.join('|'), failure);
}

void TestProcedure::stopAndRetry_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("requestsBeforeStop");

    QTest::newRow("ER at the capacity") << int(TCalibrationCommand::SetCapacity) << int(TAckResult::Error)
                                        << "“最大秤量”：模块回答 ER" << 2;
    QTest::newRow("no answer at the filter level")
        << int(TCalibrationCommand::SetFilter) << int(TAckResult::NoAnswer) << "“滤波等级”：5000 ms 内模块没有应答" << 3;
    QTest::newRow("zero calibration not sent (wrong password)")
        << int(TCalibrationCommand::CalibrateZero) << int(TAckResult::NotSent) << "“零点校准”：没有发送" << 5;
    QTest::newRow("ER at span calibration")
        << int(TCalibrationCommand::CalibrateSpan) << int(TAckResult::Error) << "“满重校准”：模块回答 ER" << 6;
}

void TestProcedure::stopAndRetry()
{
    QFETCH(int, command);
    QFETCH(int, result);
    QFETCH(QString, reason);
    QFETCH(int, requestsBeforeStop);

    TBench bench(Setup15kg());
    bench.Module.ZeroError = 120;
    bench.Answer = [&](const TCommandRequest& r, int attempt) {
        return int(r.Command) == command && attempt == 1 ? TAckResult(result) : TAckResult::Ok;
    };
    bench.Start();
    QVERIFY(bench.RunToRest());
    QVERIFY(bench.Procedure.Stopped());
    QCOMPARE(Text(bench.Procedure.StopReason()), reason);
    QCOMPARE(Text(bench.Procedure.Instruction()), reason);
    QCOMPARE(int(bench.Requests.size()), requestsBeforeStop);

    // Stopped, it asks for nothing and takes no reading, however long.
    bench.Run(seconds(10));
    QCOMPARE(int(bench.Requests.size()), requestsBeforeStop);
    QVERIFY(bench.Procedure.Record().Rows.empty());

    QVERIFY(bench.Procedure.Retry());
    QVERIFY(!bench.Procedure.Retry());
    QVERIFY(bench.RunToRest());
    QVERIFY(bench.Procedure.Finished());
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Pass);
    QCOMPARE(bench.Requests[requestsBeforeStop - 1], bench.Requests[requestsBeforeStop]);  // the same again

    const auto calibration = TCalibrationCommand(command);
    if (calibration == TCalibrationCommand::CalibrateZero || calibration == TCalibrationCommand::CalibrateSpan) {
        const TCalibrationStep& step = calibration == TCalibrationCommand::CalibrateZero ? r.Zero : r.Span;
        QCOMPARE(step.Attempts, TAckResult(result) == TAckResult::NotSent ? 1 : 2);
        QCOMPARE(step.Result, TAckResult::Ok);
        QCOMPARE(r.Settings.size(), std::size_t(4));
    } else {
        // Each setting frame with its own answer, the failed one included.
        QCOMPARE(r.Settings.size(), std::size_t(5));
        int failures = 0;
        for (const TSettingApplied& s : r.Settings)
            failures += s.Result != TAckResult::Ok;
        QCOMPARE(failures, 1);
    }
}

void TestProcedure::zeroCheckFails()
{
    TBench bench(Setup15kg());
    bench.Module.ZeroError = 300;
    bench.Module.bIgnoreZeroCalibration = true;  // answers OK, corrects nothing
    bench.Start();
    QVERIFY(bench.RunToRest());
    QVERIFY(bench.Procedure.Stopped());
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::ZeroCheck);
    QCOMPARE(Text(bench.Procedure.StopReason()), QString("零点检查：读数 300 g，应在 0 ± 2.5 g 以内。请清空秤台，按 重试 再检查"));
    QVERIFY(bench.Procedure.Record().Zero.bChecked && !bench.Procedure.Record().Zero.bPass);

    // Mended, a retry calibrates again and goes on.
    bench.Module.bIgnoreZeroCalibration = false;
    QVERIFY(bench.Procedure.Retry());
    QVERIFY(bench.RunToRest());
    QCOMPARE(bench.Procedure.Record().Verdict, TVerdict::Pass);
    QCOMPARE(bench.Procedure.Record().Zero.Attempts, 2);
}

void TestProcedure::presetSendsNoCapacity()
{
    TCalibrationSetup setup;
    setup.Range = TScaleRange::Preset(0);
    setup.TestWeight = 15000;
    setup.Plan = TTestPlan::Default(setup.Range, TAccuracyClass::III);
    TBench bench(setup);
    bench.Module.SpanError = -0.7;
    bench.Start();
    QVERIFY(bench.RunToRest());
    QCOMPARE(bench.Procedure.Record().Verdict, TVerdict::Pass);
    QCOMPARE(bench.Requests[0], (TCommandRequest{TCalibrationCommand::SetPreset, 0}));
    QCOMPARE(bench.Requests[1].Command, TCalibrationCommand::SetFilter);
    // The rows of the first range use its e.
    QCOMPARE(bench.Procedure.Record().Rows[2].Load, 1000);
    QCOMPARE(bench.Procedure.Record().Rows[2].Mpe, (TMpe{2, 1}));
}

void TestProcedure::lostLinePausesAndResumes()
{
    TBench bench(Setup15kg());
    bench.Start();
    for (int i = 0; i < 6000 && bench.Procedure.Record().Rows.size() < 3; ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(3));

    bench.Procedure.LineLost();
    bench.bLineUp = false;
    QVERIFY(bench.Procedure.Paused());
    bench.Run(seconds(30));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(3));
    QVERIFY(bench.Procedure.Capture(bench.Now));  // refused: no line

    // Back, it waits for fresh stable readings first.
    bench.Procedure.LineBack();
    bench.bLineUp = true;
    bench.Run(milliseconds(1500));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(3));
    QVERIFY(bench.RunToRest());
    QCOMPARE(bench.Procedure.Record().Verdict, TVerdict::Pass);
    QCOMPARE(bench.Procedure.Record().Rows.size(), bench.Procedure.Setup().Plan.Size());
}

void TestProcedure::abortLeavesIncompleteRecord()
{
    TBench bench(Setup15kg());
    bench.Start();
    for (int i = 0; i < 6000 && bench.Procedure.Record().Rows.size() < 2; ++i)
        bench.Tick();
    bench.Procedure.Abort(bench.Now);
    QVERIFY(bench.Procedure.Finished() && bench.Procedure.Aborted());
    const TCalibrationRecord& r = bench.Procedure.Record();
    QVERIFY(!r.bComplete);
    QCOMPARE(r.Verdict, TVerdict::None);
    QCOMPARE(r.Rows.size(), std::size_t(2));
    QCOMPARE(r.EndUtcMs, duration_cast<milliseconds>(bench.Now.time_since_epoch()).count());
    QVERIFY(!bench.Procedure.TakeRequest());
    bench.Run(seconds(10));
    QCOMPARE(r.Rows.size(), std::size_t(2));
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("未完成"));
    // One word for it, as the screen and the records store have it.
    QVERIFY(r.CanonicalJson().find("\"verdict\":\"incomplete\"") != std::string::npos);
}

void TestProcedure::manualCapture()
{
    TCalibrationSetup setup = Setup15kg();
    setup.bAutoAdvance = false;
    TBench bench(setup);
    bench.Module.ZeroError = 40;
    bench.Start();
    bench.Run(seconds(5));
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::ZeroEmpty);  // waits for the button
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("请清空秤台"));
    QVERIFY(bench.Procedure.Progress().bStable);

    bench.Module.UnstableUntil = bench.Now + seconds(3);
    bench.Run(milliseconds(200));
    const auto refused = bench.Procedure.Capture(bench.Now);
    QVERIFY(refused);
    QCOMPARE(Text(*refused), QString("读数尚未稳定"));

    // The operator presses "记录" whenever the reading is stable.
    for (int i = 0; i < 20000 && !bench.Procedure.Finished(); ++i) {
        bench.Tick();
        if (bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer())
            bench.Procedure.Capture(bench.Now);
    }
    QCOMPARE(bench.Procedure.Record().Verdict, TVerdict::Pass);
    QCOMPARE(bench.Procedure.Record().Zero.Before, 40);
    QCOMPARE(bench.Procedure.Capture(bench.Now).has_value(), true);  // nothing left to take
}

void TestProcedure::halfBuiltStackIsNotTaken()
{
    // The operator builds 7500 g from 5000 g and 2500 g and waits between.
    TBench bench(Setup15kg(false, true));
    bench.Start();
    for (int i = 0; i < 6000 && bench.Procedure.Record().Rows.size() < 3; ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.ExpectedLoad(), std::optional<std::int64_t>(7500));
    bench.bOperator = false;
    bench.Module.Put(5000, 0, bench.Now);
    bench.Run(seconds(10));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(3));
    // Steady, and named.
    QVERIFY(bench.Procedure.Guard());
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("应为 7500 g，读数 5000 g：请检查砝码"));
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(3));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(4));
    QCOMPARE(bench.Procedure.Record().Rows[3].Indication, 7500);

    bench.Run(seconds(10));  // the next row's 10000 g is not there
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(4));

    // A repeated load is taken again only once it was lifted and put back:
    // set down again without lifting, it waits, and says so.
    bench.bOperator = true;
    for (int i = 0; i < 6000 && bench.Procedure.Record().Rows.size() < 12; ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.Record().Rows.back().Kind, TRowKind::Repeat);
    bench.bOperator = false;
    bench.Run(seconds(10));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(12));
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(5));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(12));
    QVERIFY(bench.Procedure.AwaitingLift());
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("请取下砝码，再放上"));
    bench.Module.Put(0, 0, bench.Now);
    bench.Tick();  // one reading near zero, not stable yet
    QVERIFY(!bench.Procedure.AwaitingLift());
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("请放上 7500 g 砝码（重复性，第 2 次）"));
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(3));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(13));
}

void TestProcedure::badSetupAndHeader_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("filter level 10") << 0 << "滤波等级 10 不在 0 到 9 之间";
    QTest::newRow("test weight above Max") << 1 << "砝码重量 15005 g 应在 1 到 15000 g（最大秤量）之间";
    QTest::newRow("empty plan") << 2 << "检定计划中没有砝码";
    QTest::newRow("no serial number") << 3 << "序列号不能为空";
    QTest::newRow("serial number of 10,000 characters") << 4 << "序列号最多 64 个字符，现有 10000 个";
    QTest::newRow("serial number with a line feed") << 5 << "序列号在第 4 个字符处含有控制字符";
    QTest::newRow("a port name of 5000 characters") << 6 << "串口最多 4096 个字符，现有 5000 个";
    QTest::newRow("class IIII at n = 3000")
        << 7 << "IIII 级、分度值 5 g、最大秤量 15000 g：分度数 n = 3000，OIML R 76-1 表 3 要求 100 到 1000";
    QTest::newRow("a plan short of Max")
        << 8 << "检定计划的称量测试最重只到 15000 g，应到最大秤量 30000 g（OIML R 76-1：从零到最大秤量）";
    QTest::newRow("span band 0 %") << 9 << "满重读数允许偏差 0 % 应在 1 到 50 % 之间";
    QTest::newRow("span band 51 %") << 10 << "满重读数允许偏差 51 % 应在 1 到 50 % 之间";
}

void TestProcedure::badSetupAndHeader()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    TCalibrationSetup setup = Setup15kg();
    TRecordHeader header = TBench::Header();
    switch (fault) {
    case 0: setup.Filter = 10; break;
    case 1: setup.TestWeight = 15005; break;
    case 2: setup.Plan = {}; break;
    case 3: header.Serial.clear(); break;
    case 4: header.Serial = std::string(10000, '7'); break;
    case 5: header.Serial = "QS-\n1"; break;
    case 6: header.Port = std::string(5000, 'p'); break;
    case 7: setup.Class = TAccuracyClass::IIII; break;
    case 8: setup.Range = TScaleRange::Single(10, 30000); break;  // the 15 kg plan kept
    case 9: setup.SpanBandPercent = 0; break;
    case 10: setup.SpanBandPercent = 51; break;
    }
    try {
        TCalibrationProcedure procedure(setup);
        procedure.Start(header, T0);
        QFAIL("accepted");
    } catch (const ECalibrationError& e) {
        QCOMPARE(QString::fromStdString(e.Message().Text()), message);
    }
}

void TestProcedure::systemNamesKeptAsText()
{
    // A device path or an adapter's serial number that is not text is kept
    // with the faulty bytes replaced, so the record can still be written.
    TRecordHeader header = TBench::Header();
    header.Port = "/dev/tty\x01USB\xFF" "0";
    header.Usb->Serial = "A1\x7F\xC2\x85";
    TCalibrationProcedure procedure(Setup15kg());
    procedure.Start(header, T0);
    procedure.Abort(T0 + seconds(1));
    const TCalibrationRecord& r = procedure.Record();
    QCOMPARE(r.Port, std::string("/dev/tty\uFFFDUSB\uFFFD0"));
    QCOMPARE(r.Usb->Serial, std::string("A1\uFFFD\uFFFD"));
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
}

namespace {

// Runs the bench's operator until the procedure reaches step (and, for
// Verification, row), then leaves the platform to the test. With
// auto-advance off the operator presses "记录" whenever the reading is stable.
bool RunUntil(TBench& bench, TProcedureStep step, std::size_t row = 0)
{
    for (int i = 0; i < 20000; ++i) {
        if (bench.Procedure.Step() == step && (step != TProcedureStep::Verification || bench.Procedure.RowIndex() == row))
            return true;
        if (bench.Procedure.Finished() || bench.Procedure.Stopped())
            return false;
        bench.Tick();
        if (!bench.Procedure.AutoAdvance() && bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer())
            bench.Procedure.Capture(bench.Now);
    }
    return false;
}

int CountOf(const std::vector<TCommandRequest>& requests, TCalibrationCommand command)
{
    return int(std::count_if(requests.begin(), requests.end(),
                             [command](const TCommandRequest& r) { return r.Command == command; }));
}

}  // namespace

void TestProcedure::guardHoldsTheStep_data()
{
    QTest::addColumn<int>("step");       // where the wrong load goes on
    QTest::addColumn<int>("row");        // the row, at Verification
    QTest::addColumn<double>("wrong");   // grams on the platform
    QTest::addColumn<bool>("bAuto");
    QTest::addColumn<bool>("bAnyway");   // taken on purpose, else mended
    QTest::addColumn<QString>("named");

    const int zero = int(TProcedureStep::ZeroEmpty), span = int(TProcedureStep::SpanLoad),
              rows = int(TProcedureStep::Verification);
    const QString zeroText = "读数 3010 g，离零点超过最大秤量的 20 %（3000 g）：秤台上可能还有东西。仍然零点校准？";
    QTest::newRow("zero with 3010 g on, mended") << zero << 0 << 3010.0 << true << false << zeroText;
    QTest::newRow("zero with 3010 g on, calibrated on purpose") << zero << 0 << 3010.0 << true << true << zeroText;
    QTest::newRow("zero, manual, mended") << zero << 0 << 3010.0 << false << false << zeroText;
    QTest::newRow("span 14000 g for 15000 g") << span << 0 << 14000.0 << true << false
                                              << "应为 15000 g，读数 14000 g：请检查砝码";
    QTest::newRow("span, manual: 1000 g") << span << 0 << 1000.0 << false << false
                                          << "应为 15000 g，读数 1000 g：请检查砝码";
    QTest::newRow("span 14000 g on purpose") << span << 0 << 14000.0 << true << true
                                             << "应为 15000 g，读数 14000 g：请检查砝码";
    QTest::newRow("1200 g for the 100 g row, mended") << rows << 1 << 1200.0 << true << false
                                                       << "应为 100 g，读数 1200 g：请检查砝码";
    QTest::newRow("1200 g for 100 g, manual, mended") << rows << 1 << 1200.0 << false << false
                                                       << "应为 100 g，读数 1200 g：请检查砝码";
    QTest::newRow("1200 g for 100 g, recorded on purpose") << rows << 1 << 1200.0 << true << true
                                                            << "应为 100 g，读数 1200 g：请检查砝码";
    QTest::newRow("manual, recorded on purpose") << rows << 1 << 1200.0 << false << true
                                                 << "应为 100 g，读数 1200 g：请检查砝码";
}

// A reading that contradicts the step is named, nothing is sent or
// recorded on it however long it stays; mended, the step goes on; taken on
// purpose, it goes on with the record saying so.
void TestProcedure::guardHoldsTheStep()
{
    QFETCH(int, step);
    QFETCH(int, row);
    QFETCH(double, wrong);
    QFETCH(bool, bAuto);
    QFETCH(bool, bAnyway);
    QFETCH(QString, named);

    TCalibrationSetup setup = Setup15kg();
    setup.bAutoAdvance = bAuto;
    TBench bench(setup);
    if (step == int(TProcedureStep::ZeroEmpty)) {
        bench.Module.Put(wrong, 0, bench.Now);
        bench.SeenStep = TProcedureStep::ZeroEmpty;  // the operator left it on: the first step finds it
    }
    bench.Start();
    // Manual: the operator presses "记录" once stable.
    const auto press = [&] {
        if (!bAuto && bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer())
            bench.Procedure.Capture(bench.Now);
    };
    for (int i = 0; i < 20000 && !(bench.Procedure.Step() == TProcedureStep(step) &&
                                   (step != int(TProcedureStep::Verification) || bench.Procedure.RowIndex() == std::size_t(row)));
         ++i) {
        bench.Tick();
        press();
    }
    QCOMPARE(int(bench.Procedure.Step()), step);
    bench.bOperator = false;
    bench.Module.Put(wrong, 0, bench.Now);
    const std::size_t requests = bench.Requests.size();
    const std::size_t captured = bench.Procedure.Record().Rows.size();
    bench.Run(seconds(10));
    if (!bAuto) {
        const auto refused = bench.Procedure.Capture(bench.Now);
        QVERIFY(refused);
        QCOMPARE(Text(*refused), named);
    }
    QVERIFY(bench.Procedure.Guard());
    QCOMPARE(Text(bench.Procedure.Guard()->Message), named);
    QCOMPARE(Text(bench.Procedure.Instruction()), named);
    QCOMPARE(bench.Procedure.Guard()->Reading, std::int32_t(wrong));
    bench.Run(seconds(10));
    QCOMPARE(int(bench.Procedure.Step()), step);
    QCOMPARE(bench.Requests.size(), requests);
    QCOMPARE(bench.Procedure.Record().Rows.size(), captured);

    if (bAnyway) {
        QVERIFY(!bench.Procedure.TakeAnyway(bench.Now));
        QVERIFY(!bench.Procedure.Guard());
        QVERIFY(bench.Procedure.TakeAnyway(bench.Now));  // nothing named any more
        bench.Serve();
        const TCalibrationRecord& r = bench.Procedure.Record();
        if (step == int(TProcedureStep::ZeroEmpty)) {
            QCOMPARE(bench.Requests.back(), (TCommandRequest{TCalibrationCommand::CalibrateZero, 0}));
            QVERIFY(r.Zero.bTakenAnyway);
            QCOMPARE(r.Zero.Before, std::int32_t(wrong));
        } else if (step == int(TProcedureStep::SpanLoad)) {
            QCOMPARE(bench.Requests.back(), (TCommandRequest{TCalibrationCommand::CalibrateSpan, 15000}));
            QVERIFY(r.Span.bTakenAnyway);
            QCOMPARE(r.Span.Before, std::int32_t(wrong));
        } else {
            QCOMPARE(r.Rows.size(), captured + 1);
            QVERIFY(r.Rows.back().bTakenAnyway);
            QCOMPARE(r.Rows.back().Indication, std::int32_t(wrong));
            QVERIFY(!r.Rows.back().bPass);
            QVERIFY(TCalibrationRecord::FromJson(r.CanonicalJson()).Rows.back().bTakenAnyway);
        }
        return;
    }
    // Mended: the step goes on by itself (or at the press) to the verdict.
    bench.bOperator = true;
    bench.SeenStep = TProcedureStep::NotStarted;
    for (int i = 0; i < 20000 && !bench.Procedure.Finished(); ++i) {
        bench.Tick();
        press();
    }
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Pass);
    QVERIFY(!r.Zero.bTakenAnyway && !r.Span.bTakenAnyway);
    QCOMPARE(r.Zero.Before, 0);
    QCOMPARE(r.Span.Before, 15000);
    QCOMPARE(CountOf(bench.Requests, TCalibrationCommand::CalibrateZero), 1);
    QCOMPARE(CountOf(bench.Requests, TCalibrationCommand::CalibrateSpan), 1);
    for (const TVerificationRow& v : r.Rows)
        QVERIFY(!v.bTakenAnyway && !v.bRepeated);
}

void TestProcedure::overloadIsAFailedRow_data()
{
    QTest::addColumn<bool>("bAuto");
    QTest::addColumn<bool>("bStatusO");  // the module says "O"; else "S" above Max + 9 e
    QTest::addColumn<double>("load");
    QTest::newRow("O, taken by itself") << true << true << 16000.0;
    QTest::newRow("O, manual") << false << true << 16000.0;
    QTest::newRow("S above Max + 9 e") << true << false << 15050.0;
    QTest::newRow("S above Max + 9 e, manual") << false << false << 15050.0;
}

// Above Max + 9 e at the Max row: a failed row with that reason, and the
// run goes on; never a wait.
void TestProcedure::overloadIsAFailedRow()
{
    QFETCH(bool, bAuto);
    QFETCH(bool, bStatusO);
    QFETCH(double, load);
    TCalibrationSetup setup = Setup15kg();
    setup.bAutoAdvance = bAuto;
    TBench bench(setup);
    bench.Module.bShowsOverload = bStatusO;
    bench.Start();
    const auto press = [&] {
        if (!bAuto && bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer())
            bench.Procedure.Capture(bench.Now);
    };
    for (int i = 0; i < 20000 && !(bench.Procedure.Step() == TProcedureStep::Verification && bench.Procedure.RowIndex() == 5);
         ++i) {
        bench.Tick();
        press();
    }
    QCOMPARE(bench.Procedure.ExpectedLoad(), std::optional<std::int64_t>(15000));
    bench.bOperator = false;
    bench.Module.Put(load, 0, bench.Now);
    bench.Run(seconds(3));
    if (!bAuto) {
        QCOMPARE(bench.Procedure.RowIndex(), std::size_t(5));
        if (bStatusO)
            QCOMPARE(Text(*bench.Procedure.WaitReason()),
                     QString("超载：读数 16000 g，超过最大秤量加 9 个分度值（15045 g）"));
        QVERIFY(!bench.Procedure.Capture(bench.Now));
    }
    QCOMPARE(bench.Procedure.RowIndex(), std::size_t(6));  // on to the next row
    const TVerificationRow& row = bench.Procedure.Record().Rows.back();
    QCOMPARE(row.Load, 15000);
    QVERIFY(row.bOverload && !row.bPass);
    QCOMPARE(row.Indication, std::int32_t(load));
    bench.Run(seconds(5));  // still on: once only
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(6));
    bench.bOperator = true;
    bench.SeenStep = TProcedureStep::NotStarted;
    for (int i = 0; i < 20000 && !bench.Procedure.Finished(); ++i) {
        bench.Tick();
        press();
    }
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Fail);
    QCOMPARE(r.Failures().size(), std::size_t(1));
    QCOMPARE(Text(r.Failures()[0]), QString("15000 g：超载（读数 %1 g）").arg(std::int32_t(load)));
    QVERIFY(TCalibrationRecord::FromJson(r.CanonicalJson()).Rows[5].bOverload);
}

void TestProcedure::repetitionWaitsForTheLift_data()
{
    QTest::addColumn<bool>("bAuto");
    QTest::newRow("taken by itself") << true;
    QTest::newRow("manual") << false;
}

void TestProcedure::repetitionWaitsForTheLift()
{
    QFETCH(bool, bAuto);
    TCalibrationSetup setup = Setup15kg(false, true);
    setup.bAutoAdvance = bAuto;
    TBench bench(setup);
    bench.Start();
    const auto press = [&] {
        if (!bAuto && bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer())
            bench.Procedure.Capture(bench.Now);
    };
    // The first repetition follows the return to zero: nothing to lift.
    QVERIFY2(RunUntil(bench, TProcedureStep::Verification, 11), qPrintable(Where(bench)));
    QVERIFY(!bench.Procedure.AwaitingLift());
    for (int i = 0; i < 20000 && bench.Procedure.RowIndex() == 11; ++i) {
        bench.Tick();
        press();
    }
    QCOMPARE(bench.Procedure.RowIndex(), std::size_t(12));
    // The weight left on: not taken, however long, and the page says why.
    bench.bOperator = false;
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(10));
    QVERIFY(bench.Procedure.AwaitingLift());
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("请取下砝码，再放上"));
    if (!bAuto)
        QCOMPARE(Text(*bench.Procedure.Capture(bench.Now)), QString("请取下砝码，再放上"));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(12));
    // Lifted only to 1000 g: not off yet.
    bench.Module.Put(1000, 0, bench.Now);
    bench.Run(seconds(3));
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(3));
    QVERIFY(bench.Procedure.AwaitingLift());
    bench.Module.Put(0, 0, bench.Now);
    bench.Tick();
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(3));
    press();
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(13));
    QCOMPARE(bench.Procedure.Record().Rows.back().Indication, 7500);
}

void TestProcedure::rowTakenAgain_data()
{
    QTest::addColumn<bool>("bReview");
    QTest::newRow("during the rows") << false;
    QTest::newRow("at the review before the verdict") << true;
}

// A row recorded with a wrong weight on purpose is taken again before the
// verdict: both captures stay, the earlier marked repeated, and only the
// later counts.
void TestProcedure::rowTakenAgain()
{
    QFETCH(bool, bReview);
    TCalibrationSetup setup = Setup15kg();
    setup.bReviewBeforeVerdict = bReview;
    TBench bench(setup);
    bench.Start();
    QVERIFY(RunUntil(bench, TProcedureStep::Verification, 1));
    QCOMPARE(Text(*bench.Procedure.Retake(1, bench.Now)), QString("第 2 行还没有记录，不能重测"));
    bench.bOperator = false;
    bench.Module.Put(1200, 0, bench.Now);
    bench.Run(seconds(3));
    QVERIFY(bench.Procedure.Guard());
    QVERIFY(!bench.Procedure.TakeAnyway(bench.Now));
    QCOMPARE(bench.Procedure.RowIndex(), std::size_t(2));
    bench.bOperator = true;
    bench.SeenStep = TProcedureStep::NotStarted;
    if (!bReview) {
        QVERIFY(RunUntil(bench, TProcedureStep::Verification, 4));
    } else {
        QVERIFY(RunUntil(bench, TProcedureStep::Review));
        QCOMPARE(Text(bench.Procedure.Instruction()), QString("各检定点已记录：可以重测任一行，或确认结论"));
        bench.Run(seconds(10));
        QCOMPARE(bench.Procedure.Step(), TProcedureStep::Review);  // waits for the operator
    }
    const std::size_t before = bench.Procedure.Record().Rows.size();
    // Asked for and thought better of: nothing taken, back where it was.
    const TProcedureStep at = bench.Procedure.Step();
    const std::size_t row = bench.Procedure.RowIndex();
    QVERIFY(!bench.Procedure.Retake(0, bench.Now));
    QCOMPARE(bench.Procedure.RowIndex(), std::size_t(0));
    QVERIFY(bench.Procedure.CancelRetake());
    QVERIFY(!bench.Procedure.CancelRetake());
    QCOMPARE(bench.Procedure.Step(), at);
    QCOMPARE(bench.Procedure.RowIndex(), row);
    QCOMPARE(bench.Procedure.Record().Rows.size(), before);
    QVERIFY(bench.Procedure.MayRetake(1));
    QVERIFY(!bench.Procedure.Retake(1, bench.Now));
    QVERIFY(bench.Procedure.Retaking());
    QCOMPARE(bench.Procedure.RowIndex(), std::size_t(1));
    QCOMPARE(bench.Procedure.ExpectedLoad(), std::optional<std::int64_t>(100));
    for (int i = 0; i < 20000 && bench.Procedure.Retaking(); ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.Record().Rows.size(), before + 1);
    QCOMPARE(bench.Procedure.Step(), bReview ? TProcedureStep::Review : TProcedureStep::Verification);
    if (!bReview)
        QCOMPARE(bench.Procedure.RowIndex(), std::size_t(4));  // back where it was
    else
        QVERIFY(!bench.Procedure.Conclude(bench.Now));
    QVERIFY(bench.RunToRest());
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Pass);
    QCOMPARE(r.Rows.size(), bench.Procedure.Setup().Plan.Size() + 1);
    const TVerificationRow& first = r.Rows[1];
    QCOMPARE(first.PlanRow, 1);
    QVERIFY(first.bRepeated && first.bTakenAnyway && !first.bPass);
    QCOMPARE(first.Indication, 1200);
    const auto again = std::find_if(r.Rows.begin() + 2, r.Rows.end(), [](const TVerificationRow& v) { return v.PlanRow == 1; });
    QVERIFY(again != r.Rows.end());
    QVERIFY(!again->bRepeated && !again->bTakenAnyway && again->bPass);
    QCOMPARE(again->Indication, 100);
    QVERIFY(r.Failures().empty());
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
    QVERIFY(bench.Procedure.Retake(0, bench.Now));  // after the verdict: no more
}

// Zero calibrated with 3000 g left on (20 % of Max, not refused): the span
// then calibrates on it too, and the emptied platform reads -3000 g. The
// run stops before verification, saying to do both again.
void TestProcedure::emptyAfterSpanFindsALoadLeftOn()
{
    TBench bench(Setup15kg());
    bench.Module.LeftOn = 3000;
    bench.Start();
    QVERIFY(RunUntil(bench, TProcedureStep::EmptyCheck));
    QCOMPARE(Text(bench.Procedure.Instruction()), QString("请取下砝码，清空秤台"));
    bench.Module.LeftOn = 0;  // everything off now
    QVERIFY(bench.RunToRest());
    QVERIFY(bench.Procedure.Stopped());
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::EmptyCheck);
    QCOMPARE(Text(bench.Procedure.StopReason()),
             QString("清空秤台后读数 -3000 g，应在 0 ± 2.5 g 以内：零点校准时秤台上可能有东西。请清空秤台，按 重试 重新零点校准和满重校准"));
    QVERIFY(bench.Procedure.Record().Rows.empty());
    QCOMPARE(bench.Procedure.Record().EmptyAfterSpan, (TEmptyCheck{true, -3000, false, bench.Procedure.Record().EmptyAfterSpan.UtcMs}));
    QVERIFY(bench.Procedure.Retry());
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::ZeroEmpty);
    QVERIFY(bench.RunToRest());
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Pass);
    QCOMPARE(r.Zero.Attempts, 2);
    QCOMPARE(r.Span.Attempts, 2);
    QVERIFY(r.EmptyAfterSpan.bChecked && r.EmptyAfterSpan.bPass);
    QCOMPARE(r.EmptyAfterSpan.Indication, 0);
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
}

// Zero calibrated with 3000 g left on, taken off before the span: the span
// scales the wrong zero too, and the emptied platform reads -3750 g, past
// the zero-setting range. It is judged all the same, never waited on.
void TestProcedure::emptyAfterSpanBelowTheZeroRange()
{
    TBench bench(Setup15kg());
    bench.Module.LeftOn = 3000;
    bench.Start();
    QVERIFY(RunUntil(bench, TProcedureStep::SpanLoad));
    bench.Module.LeftOn = 0;
    // The test weight now reads 12000 g: named, and taken on purpose.
    for (int i = 0; i < 2000 && !bench.Procedure.Guard(); ++i)
        bench.Tick();
    QVERIFY(bench.Procedure.Guard());
    QVERIFY(!bench.Procedure.TakeAnyway(bench.Now));
    QVERIFY(RunUntil(bench, TProcedureStep::EmptyCheck));
    QVERIFY(bench.RunToRest());
    QVERIFY(bench.Procedure.Stopped());
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::EmptyCheck);
    QCOMPARE(bench.Procedure.Record().EmptyAfterSpan.Indication, -3750);
    QVERIFY(!bench.Procedure.Record().EmptyAfterSpan.bPass);
}

// A reading over Max + 9 e at the span step never settles; the wait says
// why instead of nothing.
void TestProcedure::overloadAtSpanIsSaid()
{
    TBench bench(Setup15kg());
    bench.Module.bShowsOverload = true;
    bench.Start();
    QVERIFY(RunUntil(bench, TProcedureStep::SpanLoad));
    bench.Module.LeftOn = 2500;  // with the test weight: 17500 g
    for (int i = 0; i < 2000; ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::SpanLoad);
    const auto why = bench.Procedure.WaitReason();
    QVERIFY(why);
    QVERIFY2(Text(*why).startsWith(QStringLiteral("超载：读数 17500 g")), qPrintable(Text(*why)));
}

void TestProcedure::settledValueDecides_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("bAuto");
    for (int phase = 0; phase < 3; ++phase) {
        QTest::newRow(qPrintable(QString("a stray 1 e every third reading, phase %1").arg(phase))) << phase << true;
        QTest::newRow(qPrintable(QString("manual, phase %1").arg(phase))) << phase << false;
    }
}

// One reading in three is 1 e high: the checks after zero and span and
// every row judge the window's settled value, never that one reading.
void TestProcedure::settledValueDecides()
{
    QFETCH(int, phase);
    QFETCH(bool, bAuto);
    TCalibrationSetup setup = Setup15kg();
    setup.bAutoAdvance = bAuto;
    TBench bench(setup);
    bench.Module.Stray = [phase](TCalTime t) {
        const auto tick = duration_cast<milliseconds>(t - T0).count() / 100;
        return (tick + phase) % 3 == 0 ? 5.0 : 0.0;
    };
    bench.Start();
    int strayTaken = 0;  // presses at a stray reading
    for (int i = 0; i < 20000 && !bench.Procedure.Finished() && !bench.Procedure.Stopped(); ++i) {
        bench.Tick();
        if (!bAuto && bench.Procedure.Progress().bStable && !bench.Procedure.AwaitingAnswer()) {
            strayTaken += bench.Procedure.LatestReading()->Weight % 10 != 0;
            bench.Procedure.Capture(bench.Now);
        }
    }
    QVERIFY2(!bench.Procedure.Stopped(), qPrintable(Text(bench.Procedure.StopReason())));
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(r.Verdict, TVerdict::Pass);
    QCOMPARE(r.Zero.After, 0);
    QCOMPARE(r.Span.After, 15000);
    QCOMPARE(r.EmptyAfterSpan.Indication, 0);
    for (const TVerificationRow& row : r.Rows)
        QCOMPARE(row.Indication, std::int32_t(row.Load));
    if (!bAuto)
        QVERIFY(strayTaken > 0);  // the press came at a stray reading, and the row is right
}

void TestProcedure::zeroRowsTakeTheMpeAtZero_data()
{
    QTest::addColumn<bool>("bInService");
    QTest::addColumn<QString>("failed");
    // The emptied platform reads 5 g (1 e) at the end of the weighing test.
    QTest::newRow("initial: ±2.5 g") << false << "z0";
    QTest::newRow("in service: ±5 g") << true << "";
}

void TestProcedure::zeroRowsTakeTheMpeAtZero()
{
    QFETCH(bool, bInService);
    QFETCH(QString, failed);
    TBench bench(Setup15kg(bInService));
    bench.Module.Offset = [&bench](int) {
        const TCalibrationProcedure& p = bench.Procedure;
        return p.Step() == TProcedureStep::Verification && p.Setup().Plan.Rows()[p.RowIndex()].Kind == TRowKind::ZeroReturn
                   ? 5.0
                   : 0.0;
    };
    bench.Start();
    QVERIFY(bench.RunToRest());
    const TCalibrationRecord& r = bench.Procedure.Record();
    QCOMPARE(Failed(r), failed);
    QCOMPARE(r.Rows.back().Kind, TRowKind::ZeroReturn);
    QCOMPARE(r.Rows.back().Indication, 5);
    QCOMPARE(r.Rows.back().Mpe, (TMpe{5, bInService ? 2 : 1}));
    QCOMPARE(r.Rows.front().Mpe, r.Rows.back().Mpe);  // the first row, at 0, the same
}

// The judge's reason reaches the step: a steady 1.5 e of noise names the
// spread instead of an empty line.
void TestProcedure::waitReasonNamesTheJudge()
{
    TBench bench(Setup15kg());
    bench.Module.Stray = [](TCalTime t) {
        return duration_cast<milliseconds>(t - T0).count() / 100 % 2 ? 7.5 : 0.0;
    };
    bench.Start();
    bench.Run(seconds(10));
    QCOMPARE(bench.Procedure.Step(), TProcedureStep::ZeroEmpty);
    QVERIFY(bench.Procedure.WaitReason());
    QCOMPARE(Text(*bench.Procedure.WaitReason()), QString("等待稳定：2000 ms 内读数相差 2 e，应不超过 1 e"));
    bench.Module.Stray = {};
    QVERIFY(RunUntil(bench, TProcedureStep::SpanLoad));
    QCOMPARE(bench.Procedure.Record().Zero.Before, 0);
}

SCALES_TEST_CLASS("procedure", TestProcedure);

#include "tst_procedure.moc"
