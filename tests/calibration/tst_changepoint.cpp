// The change-point method in-process: a module that rounds an exact
// indication to e (integer milligrams, half away from zero as a module's
// converter does) is loaded with 0.1 e pieces until its indication steps;
// the error found, its correction by the error at zero, the verdict on the
// corrected error, and the faults the operator must be told of.
#include "ChangePoint.h"
#include "TestRunner.h"

#include <QtTest>

using namespace scales;

namespace {

// The indication of a module whose exact reading is the load plus errorMg.
std::int32_t Shown(std::int64_t loadMg, std::int64_t errorMg, std::int32_t e)
{
    const std::int64_t exact = loadMg + errorMg;
    const std::int64_t eMg = std::int64_t(e) * 1000;
    const std::int64_t half = exact >= 0 ? (exact + eMg / 2) / eMg : -((-exact + eMg / 2) / eMg);
    return std::int32_t(half * e);
}

// Runs the method at load grams on that module; the unit's result.
std::optional<TChangePointResult> Measure(std::int32_t e, std::int64_t load, std::int64_t errorMg, int* pieces = nullptr)
{
    TChangePoint cp(e, load, Shown(load * 1000, errorMg, e));
    while (cp.State() == TChangePoint::TState::AddPiece) {
        cp.PieceAdded();
        QTest::qVerify(cp.State() == TChangePoint::TState::WaitReading, "waits", "", __FILE__, __LINE__);
        cp.Reading(Shown(load * 1000 + cp.Pieces() * cp.PieceMg(), errorMg, e));
    }
    if (pieces)
        *pieces = cp.Pieces();
    return cp.Result();
}

}  // namespace

class TestChangePoint : public QObject {
    Q_OBJECT
private slots:
    void errorBeforeRounding_data();
    void errorBeforeRounding();
    void withinOnePiece_data();
    void withinOnePiece();
    void verdictOnCorrected_data();
    void verdictOnCorrected();
    void faults();
};

void TestChangePoint::errorBeforeRounding_data()
{
    QTest::addColumn<int>("e");
    QTest::addColumn<qint64>("load");
    QTest::addColumn<qint64>("trueErrorMg");
    QTest::addColumn<int>("indication");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<qint64>("errorMg");  // E = I + e/2 - ΔL - L, worked by hand
    QTest::newRow("e=5 +2.3 g") << 5 << 7500LL << 2300LL << 7500 << 1 << 2000LL;
    QTest::newRow("e=5 -2.4 g") << 5 << 7500LL << -2400LL << 7500 << 10 << -2500LL;
    QTest::newRow("e=1 step on the half") << 1 << 1000LL << 400LL << 1000 << 1 << 400LL;
    QTest::newRow("e=2 -0.9 g") << 2 << 500LL << -900LL << 500 << 10 << -1000LL;
    QTest::newRow("e=10 at zero") << 10 << 0LL << 3000LL << 0 << 2 << 3000LL;
    QTest::newRow("e=5 rounded up") << 5 << 7500LL << 7400LL << 7505 << 1 << 7000LL;
}

void TestChangePoint::errorBeforeRounding()
{
    QFETCH(int, e);
    QFETCH(qint64, load);
    QFETCH(qint64, trueErrorMg);
    QFETCH(int, indication);
    QFETCH(int, pieces);
    QFETCH(qint64, errorMg);
    int used = 0;
    const auto r = Measure(e, load, trueErrorMg, &used);
    QVERIFY(r);
    QCOMPARE(r->Indication, indication);
    QCOMPARE(used, pieces);
    QCOMPARE(r->AddedMg, pieces * e * 100LL);
    QCOMPARE(r->LoadMg, load * 1000);
    QCOMPARE(r->ErrorMg, errorMg);
}

// Whatever the error, the method finds it to within one piece below it.
void TestChangePoint::withinOnePiece_data()
{
    QTest::addColumn<int>("e");
    for (int e : {1, 2, 5, 10})
        QTest::addRow("e=%d", e) << e;
}

void TestChangePoint::withinOnePiece()
{
    QFETCH(int, e);
    for (std::int64_t error = -3 * e * 1000; error <= 3 * e * 1000; error += 37) {
        const auto r = Measure(e, 3000, error);
        QVERIFY(r);
        QVERIFY2(r->ErrorMg <= error && error < r->ErrorMg + e * 100,
                 qPrintable(QStringLiteral("%1 mg found as %2 mg").arg(error).arg(r->ErrorMg)));
    }
}

void TestChangePoint::verdictOnCorrected_data()
{
    QTest::addColumn<qint64>("zeroErrorMg");
    QTest::addColumn<qint64>("rowErrorMg");
    QTest::addColumn<qint64>("correctedMg");
    QTest::addColumn<bool>("roundedPass");  // |I - L| <= 5 g
    QTest::addColumn<bool>("pass");
    // e = 5 g at 7500 g (1500 e): MPE ±5 g.
    QTest::newRow("rounded passes, before rounding fails") << 0LL << 7400LL << 7000LL << true << false;
    QTest::newRow("rounded fails, corrected passes") << 2900LL << 7600LL << 5000LL << false << true;
    QTest::newRow("both pass") << 1000LL << 3000LL << 2000LL << true << true;
}

void TestChangePoint::verdictOnCorrected()
{
    QFETCH(qint64, zeroErrorMg);
    QFETCH(qint64, rowErrorMg);
    QFETCH(qint64, correctedMg);
    QFETCH(bool, roundedPass);
    QFETCH(bool, pass);
    const TMpe mpe{5, 2};
    const auto zero = Measure(5, 0, zeroErrorMg);
    const auto row = Measure(5, 7500, rowErrorMg);
    QVERIFY(zero && row);
    QCOMPARE(mpe.Admits(row->Indication - 7500), roundedPass);
    const TCorrectedError c = Correct(*row, *zero, mpe);
    QCOMPARE(c.ErrorMg, row->ErrorMg);
    QCOMPARE(c.CorrectedMg, correctedMg);
    QCOMPARE(c.bPass, pass);
}

void TestChangePoint::faults()
{
    // A step of two divisions: a piece too heavy, or the load knocked.
    TChangePoint twice(5, 7500, 7500);
    twice.PieceAdded();
    twice.Reading(7510);
    QVERIFY(twice.Failed());
    QVERIFY(!twice.Result());
    QCOMPARE(QString::fromStdString(twice.Instruction().Text()), QStringLiteral("示值从 7500 g 变为 7510 g，应为 7505 g：请重做这一点"));

    // Ten pieces are a whole division: the indication must have moved.
    TChangePoint stuck(5, 7500, 7500);
    for (int i = 0; i < TChangePoint::MaxPieces; ++i) {
        QCOMPARE(stuck.State(), TChangePoint::TState::AddPiece);
        stuck.PieceAdded();
        stuck.Reading(7500);
    }
    QVERIFY(stuck.Failed());
    QCOMPARE(QString::fromStdString(stuck.Instruction().Text()), QStringLiteral("加了 10 块 0.5 g 示值仍为 7500 g：请检查小砝码"));

    // A reading without a piece, or Enter twice, changes nothing.
    TChangePoint early(2, 500, 500);
    early.Reading(502);
    QCOMPARE(early.State(), TChangePoint::TState::AddPiece);
    early.PieceAdded();
    early.PieceAdded();
    QCOMPARE(early.Pieces(), 1);
    QCOMPARE(QString::fromStdString(early.Instruction().Text()), QStringLiteral("等待稳定读数"));
    early.Reading(502);
    QVERIFY(early.Done());
    QCOMPARE(early.Result()->AddedMg, 200);
}

SCALES_TEST_CLASS("changepoint", TestChangePoint);
#include "tst_changepoint.moc"
