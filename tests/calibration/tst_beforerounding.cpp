// The procedure with the change-point method in-process: a calibrated
// module whose exact reading errs by a set amount at each load, rounded to
// e (half away from zero); E0 before the rows, E after each, the rows and
// the verdict judged on Ec, and what the procedure refuses meanwhile.
#include "CalibrationProcedure.h"
#include "TestRunner.h"

#include <QtTest>

#include <map>

using namespace scales;
using namespace std::chrono;

namespace {

const TCalTime T0 = TCalTime(seconds(1700000000));

using TErrors = std::map<qint64, qint64>;  // nominal load, grams -> exact error, mg

struct TModule {
    std::int32_t E = 5;
    TErrors Errors;  // a load not listed errs as zero does

    std::int32_t Shown(std::int64_t nominal, std::int64_t addedMg = 0) const
    {
        const auto it = Errors.find(nominal);
        const std::int64_t err = it != Errors.end() ? it->second : Errors.at(0);
        const std::int64_t exact = nominal * 1000 + addedMg + err;
        const std::int64_t eMg = std::int64_t(E) * 1000;
        const std::int64_t n = exact >= 0 ? (exact + eMg / 2) / eMg : -((-exact + eMg / 2) / eMg);
        return std::int32_t(n * E);
    }
};

struct TRun {
    TCalibrationProcedure Procedure;
    TModule Module;
    TCalTime Now = T0;

    TRun(std::vector<std::int64_t> loads, TErrors errors, bool bChangePoint = true)
        : Procedure(Setup(std::move(loads), bChangePoint))
    {
        Module.Errors = std::move(errors);
        TRecordHeader h;
        h.Serial = "QS-0002";
        h.Operator = "Li Wei";
        h.Station = "bench-1";
        Procedure.Start(h, Now);
    }

    static TCalibrationSetup Setup(std::vector<std::int64_t> loads, bool bChangePoint)
    {
        TCalibrationSetup s;
        s.Range = TScaleRange::Single(5, 15000);
        s.TestWeight = 15000;
        s.SettleWindow = milliseconds(500);
        s.Plan = TTestPlan::FromLoads(s.Range, loads);
        s.bChangePoint = bChangePoint;
        return s;
    }

    // Answers every request; then a change and a stable second of readings.
    void Show(std::int32_t weight)
    {
        while (Procedure.TakeRequest())
            Procedure.Acknowledged(TAckResult::Ok, Now);
        Procedure.Reading({u'U', weight, false}, Now += milliseconds(100));
        for (int i = 0; i < 10; ++i) {
            Procedure.Reading({u'S', weight, true}, Now += milliseconds(100));
            while (Procedure.TakeRequest())
                Procedure.Acknowledged(TAckResult::Ok, Now);
        }
    }

    // The load asked for until something is due or the run is over.
    bool ToDue()
    {
        for (int i = 0; i < 40; ++i) {
            if (Procedure.BeforeRoundingDue() || Procedure.Finished())
                return Procedure.BeforeRoundingDue().has_value();
            Show(Module.Shown(Procedure.ExpectedLoad().value_or(0)));
        }
        return false;
    }

    // The operator's pieces on the module, as the dialog would run them.
    TChangePointResult Measure(const TBeforeRoundingDue& due) const
    {
        TChangePoint cp(due.E, due.Load, due.Indication);
        while (cp.State() == TChangePoint::TState::AddPiece) {
            cp.PieceAdded();
            cp.Reading(Module.Shown(due.Load, cp.Pieces() * cp.PieceMg()));
        }
        if (!cp.Done())
            QTest::qFail("the change-point did not step", __FILE__, __LINE__);
        return cp.Result().value_or(TChangePointResult{});
    }

    // Every measurement due handed over, to the verdict.
    void Complete()
    {
        while (ToDue()) {
            const TBeforeRoundingDue due = *Procedure.BeforeRoundingDue();
            const auto refused = due.Row ? Procedure.SetBeforeRounding(*due.Row, Measure(due), Now)
                                         : Procedure.SetZeroBeforeRounding(Measure(due), Now);
            QVERIFY(!refused);
        }
    }
};

}  // namespace

Q_DECLARE_METATYPE(TErrors)

class TestBeforeRounding : public QObject {
    Q_OBJECT
private slots:
    void verdictOnCorrected_data();
    void verdictOnCorrected();
    void holdsWhileDue();
    void refusals();
    void overloadedRowNotMeasured();
    void withoutMethod();
};

void TestBeforeRounding::verdictOnCorrected_data()
{
    QTest::addColumn<QList<qint64>>("loads");
    QTest::addColumn<TErrors>("errors");
    QTest::addColumn<qint64>("load");        // the row that decides
    QTest::addColumn<int>("indication");     // I there
    QTest::addColumn<bool>("roundedPass");   // |I − L| within the MPE
    QTest::addColumn<qint64>("zeroMg");      // E0, worked by hand
    QTest::addColumn<qint64>("errorMg");     // E at the row
    QTest::addColumn<bool>("pass");          // |E − E0| within the MPE: the verdict

    // MPE at e = 5 g: 2.5 g up to 2500 g, 5 g up to 10000 g, 7.5 g beyond.
    // 7507.2 g shows 7505 g (5 g, within); 7507.7 g steps: E = 7505 + 2.5 − 0.5 − 7500 = 7 g;
    // at zero 0.3 g steps at 2.8 g: E0 = 0 + 2.5 − 2.5 = 0.
    QTest::newRow("rounded passes, Ec fails") << QList<qint64>{0, 7500, 15000} << TErrors{{0, 300}, {7500, 7200}}
                                              << 7500LL << 7505 << true << 0LL << 7000LL << false;
    // 12508.2 g shows 12510 g (10 g, over 7.5 g); nine pieces step it:
    // E = 12510 + 2.5 − 4.5 − 12500 = 8 g; zero 2.2 g steps at 2.7 g: E0 = 2 g; Ec = 6 g.
    QTest::newRow("rounded fails, Ec passes") << QList<qint64>{0, 12500, 15000} << TErrors{{0, 2200}, {12500, 8200}}
                                              << 12500LL << 12510 << false << 2000LL << 8000LL << true;
    // 7496.6 g shows 7495 g (−5 g, within) and E = 7495 + 2.5 − 1 − 7500 = −3.5 g, within too;
    // corrected by E0 = 2 g it is −5.5 g.
    QTest::newRow("E passes, Ec fails") << QList<qint64>{0, 7500, 15000} << TErrors{{0, 2200}, {7500, -3400}}
                                        << 7500LL << 7495 << true << 2000LL << -3500LL << false;
    // 7501 g shows 7500 g; three pieces step it at 7502.5 g: E = 1 g; E0 = 0.
    QTest::newRow("both pass") << QList<qint64>{0, 7500, 15000} << TErrors{{0, 0}, {7500, 1000}} << 7500LL << 7500
                               << true << 0LL << 1000LL << true;
}

// Each row's E and Ec kept, its pass on Ec, and the verdict with it; the
// rounded error stays as the indication gave it.
void TestBeforeRounding::verdictOnCorrected()
{
    QFETCH(QList<qint64>, loads);
    QFETCH(TErrors, errors);
    QFETCH(qint64, load);
    QFETCH(int, indication);
    QFETCH(bool, roundedPass);
    QFETCH(qint64, zeroMg);
    QFETCH(qint64, errorMg);
    QFETCH(bool, pass);

    TRun run(std::vector<std::int64_t>(loads.begin(), loads.end()), errors);
    run.Complete();
    QVERIFY(run.Procedure.Finished());
    const TCalibrationRecord& r = run.Procedure.Record();
    QVERIFY(r.ZeroBeforeRounding);
    QCOMPARE(r.ZeroBeforeRounding->ErrorMg, zeroMg);
    QCOMPARE(r.Rows.size(), std::size_t(loads.size()));
    for (const TVerificationRow& row : r.Rows) {
        QVERIFY(row.BeforeRounding);
        QCOMPARE(row.BeforeRounding->CorrectedMg, row.BeforeRounding->ErrorMg - zeroMg);
        QCOMPARE(row.bPass, std::abs(row.BeforeRounding->CorrectedMg) <= row.Mpe.Milligrams());
        if (row.Load != load)
            continue;
        QCOMPARE(row.Indication, indication);
        QCOMPARE(row.Mpe.Admits(row.Error), roundedPass);
        QCOMPARE(row.BeforeRounding->ErrorMg, errorMg);
        QCOMPARE(row.bPass, pass);
    }
    QCOMPARE(r.Verdict, pass ? TVerdict::Pass : TVerdict::Fail);
    // A failed row names its corrected error, not the rounded one.
    const auto failures = r.Failures();
    QCOMPARE(failures.size(), std::size_t(pass ? 0 : 1));
    if (!pass)
        QVERIFY2(failures[0].Text().find("Ec") != std::string::npos, failures[0].Text().c_str());
    // The record keeps it all through its JSON.
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
}

// While a measurement is due the run takes no row and asks for the due
// load; a row with the pieces still on is not taken as the next one.
void TestBeforeRounding::holdsWhileDue()
{
    TRun run({0, 7500, 7500, 15000}, {{0, 0}, {7500, 1000}});
    QVERIFY(run.ToDue());
    const TBeforeRoundingDue zero = *run.Procedure.BeforeRoundingDue();
    QCOMPARE(zero, (TBeforeRoundingDue{std::nullopt, 0, 0, 5}));
    QCOMPARE(run.Procedure.Step(), TProcedureStep::Verification);
    run.Show(0);
    QVERIFY(run.Procedure.Record().Rows.empty());
    QVERIFY(run.Procedure.Capture(run.Now));
    QVERIFY(!run.Procedure.SetZeroBeforeRounding(run.Measure(zero), run.Now));
    // The row at 0, then the first at 7500 g.
    QVERIFY(run.ToDue());
    QVERIFY(!run.Procedure.SetBeforeRounding(0, run.Measure(*run.Procedure.BeforeRoundingDue()), run.Now));
    QVERIFY(run.ToDue());
    const TBeforeRoundingDue first = *run.Procedure.BeforeRoundingDue();
    QCOMPARE(first.Row, std::optional<std::size_t>(1));
    QCOMPARE(run.Procedure.ExpectedLoad(), std::optional<std::int64_t>(7500));
    QVERIFY(!run.Procedure.MayRetake(0));
    QVERIFY(run.Procedure.Retake(0, run.Now));
    const TChangePointResult found = run.Measure(first);
    QVERIFY(!run.Procedure.SetBeforeRounding(1, found, run.Now));
    // The pieces still on: the indication stepped, the next 7500 g row waits.
    const std::int32_t stepped = run.Module.Shown(7500, found.AddedMg);
    for (int i = 0; i < 10; ++i)
        run.Procedure.Reading({u'S', stepped, true}, run.Now += milliseconds(100));
    QCOMPARE(run.Procedure.Record().Rows.size(), std::size_t(2));
    run.Show(run.Module.Shown(7500));
    QCOMPARE(run.Procedure.Record().Rows.size(), std::size_t(3));
    QCOMPARE(run.Procedure.BeforeRoundingDue()->Row, std::optional<std::size_t>(2));
}

// A result for another row, another load or indication, or none due is
// refused and changes nothing.
void TestBeforeRounding::refusals()
{
    TRun run({0, 7500, 15000}, {{0, 0}});
    QVERIFY(run.ToDue());
    const TBeforeRoundingDue zero = *run.Procedure.BeforeRoundingDue();
    const TChangePointResult e0 = run.Measure(zero);
    QVERIFY(run.Procedure.SetBeforeRounding(0, e0, run.Now));  // E0 is due, not a row
    TChangePointResult other = e0;
    other.Indication = 5;
    QVERIFY(run.Procedure.SetZeroBeforeRounding(other, run.Now));
    QVERIFY(!run.Procedure.Record().ZeroBeforeRounding);
    QVERIFY(!run.Procedure.SetZeroBeforeRounding(e0, run.Now));
    QVERIFY(run.Procedure.SetZeroBeforeRounding(e0, run.Now));  // once
    QVERIFY(run.ToDue());
    const TBeforeRoundingDue row = *run.Procedure.BeforeRoundingDue();
    TChangePointResult elsewhere = run.Measure(row);
    elsewhere.LoadMg += 1000;
    QVERIFY(run.Procedure.SetBeforeRounding(*row.Row, elsewhere, run.Now));
    QVERIFY(run.Procedure.SetBeforeRounding(*row.Row + 1, run.Measure(row), run.Now));
    QVERIFY(!run.Procedure.Record().Rows[0].BeforeRounding);
    QVERIFY(run.Procedure.BeforeRoundingDue());
    run.Procedure.Abort(run.Now);
    QVERIFY(!run.Procedure.BeforeRoundingDue());
    QVERIFY(run.Procedure.SetBeforeRounding(*row.Row, run.Measure(row), run.Now));
}

// An overload fails its row at once: nothing is measured behind it.
void TestBeforeRounding::overloadedRowNotMeasured()
{
    TRun run({0, 15000}, {{0, 0}});
    QVERIFY(run.ToDue());
    QVERIFY(!run.Procedure.SetZeroBeforeRounding(run.Measure(*run.Procedure.BeforeRoundingDue()), run.Now));
    QVERIFY(run.ToDue());
    QVERIFY(!run.Procedure.SetBeforeRounding(0, run.Measure(*run.Procedure.BeforeRoundingDue()), run.Now));
    for (int i = 0; i < 12; ++i)
        run.Procedure.Reading({u'O', 15100, false}, run.Now += milliseconds(100));
    QVERIFY(run.Procedure.Finished());
    QVERIFY(!run.Procedure.BeforeRoundingDue());
    QVERIFY(run.Procedure.Record().Rows.back().bOverload);
    QVERIFY(!run.Procedure.Record().Rows.back().BeforeRounding);
    QCOMPARE(run.Procedure.Record().Verdict, TVerdict::Fail);
}

// Off, the run never waits for it and the record holds none.
void TestBeforeRounding::withoutMethod()
{
    TRun run({0, 7500, 15000}, {{0, 300}, {7500, 7200}}, false);
    QVERIFY(!run.ToDue());
    QVERIFY(run.Procedure.Finished());
    const TCalibrationRecord& r = run.Procedure.Record();
    QVERIFY(!r.ZeroBeforeRounding);
    for (const TVerificationRow& row : r.Rows)
        QVERIFY(!row.BeforeRounding);
    QCOMPARE(r.Verdict, TVerdict::Pass);  // on the rounded 5 g at 7500 g
}

SCALES_TEST_CLASS("beforerounding", TestBeforeRounding);
#include "tst_beforerounding.moc"
