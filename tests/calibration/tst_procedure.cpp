// The procedure in-process, against a small model of a module on a
// synthetic clock: verdicts, a stop at an unanswered step and its retry,
// a lost line, an abort, manual capture and the approach to a load.
#include "CalibrationProcedure.h"
#include "TestRunner.h"

#include <QtTest>

#include <cmath>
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
    bool bIgnoreZeroCalibration = false;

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
        const double load = Load * (1 + CornerError[Corner] / 100);
        const double bend = 4 * Nonlinearity / 100 * load * (max - load) / max;
        return load * (1 + SpanError / 100) + bend + ZeroError + (Offset ? Offset(Placements) : 0);
    }

    TReading At(TCalTime now) const
    {
        const double gross = (Raw() - CalZero) / Gain;
        const int e = Range.EAt(std::llround(gross));
        const auto weight = std::int32_t(std::llround(gross / e) * e);
        const char16_t status = now < BusyUntil ? u'C' : now < UnstableUntil ? u'U' : u'S';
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

    void Tick()
    {
        Now += milliseconds(100);
        if (bOperator && (Procedure.Step() != SeenStep || Procedure.RowIndex() != SeenRow)) {
            SeenStep = Procedure.Step();
            SeenRow = Procedure.RowIndex();
            if (const auto load = Procedure.ExpectedLoad()) {
                const bool verifying = SeenStep == TProcedureStep::Verification;
                const int corner = verifying ? Procedure.Setup().Plan.Rows()[SeenRow].Corner : 0;
                // A repeated load is lifted and put on again.
                if (*load != Module.Load || corner != Module.Corner || verifying)
                    Module.Put(double(*load), corner, Now);
            }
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

}  // namespace

class TestProcedure : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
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
    QVERIFY(bench.RunToRest());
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
    QCOMPARE(Text(bench.Procedure.StopReason()), QString("零点检查：读数 300 g，应在 0 ± 2.5 g 以内"));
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
    bench.Module.Put(7500, 0, bench.Now);
    bench.Run(seconds(3));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(4));
    QCOMPARE(bench.Procedure.Record().Rows[3].Indication, 7500);

    bench.Run(seconds(10));  // the next row's 10000 g is not there
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(4));

    // A repeated load is taken again only once it was lifted and put back.
    bench.bOperator = true;
    for (int i = 0; i < 6000 && bench.Procedure.Record().Rows.size() < 12; ++i)
        bench.Tick();
    QCOMPARE(bench.Procedure.Record().Rows.back().Kind, TRowKind::Repeat);
    bench.bOperator = false;
    bench.Run(seconds(10));
    QCOMPARE(bench.Procedure.Record().Rows.size(), std::size_t(12));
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

SCALES_TEST_CLASS("procedure", TestProcedure);

#include "tst_procedure.moc"
