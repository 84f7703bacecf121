// The default plan for a few ranges and classes, and the operator's edits.
#include "CalibrationMessage.h"
#include "ScaleRange.h"
#include "TestPlan.h"
#include "TestRunner.h"

#include <QtTest>

using namespace scales;

namespace {

TScaleRange RangeOf(const QString& text)
{
    // The text after the seven-character "preset " prefix is the preset's number.
    if (text.startsWith("preset "))
        return TScaleRange::Preset(text.mid(7).toInt());
    const QStringList parts = text.split('/');
    // "e/Max" form: the division in grams before the slash, the capacity in grams after it.
    return TScaleRange::Single(parts[0].toInt(), parts[1].toLongLong());
}

// "u0 u100 ... d100 z0 r7500 c1:5000"
QString Describe(const TTestPlan& plan)
{
    QStringList rows;
    for (const TPlanRow& r : plan.Rows()) {
        // Up, Down, ZeroReturn and Repeat map to u, d, z and r; every other kind prints as a
        // corner row.
        const char* k = r.Kind == TRowKind::Up ? "u" : r.Kind == TRowKind::Down ? "d" : r.Kind == TRowKind::ZeroReturn ? "z"
                        : r.Kind == TRowKind::Repeat ? "r" : "c";
        // Corner rows show the corner index and the load, for example "c2:5000".
        rows << (r.Kind == TRowKind::Corner ? QString("c%1:%2").arg(r.Corner).arg(r.Load)
                                            : QString("%1%2").arg(k).arg(r.Load));
    }
    return rows.join(' ');
}

}  // namespace

class TestTestPlan : public QObject {
    Q_OBJECT

private slots:
    void defaultPlan_data();
    void defaultPlan();
    void parseLoad_data();
    void parseLoad();
    void edits();
    void fromLoads();
    void reachesMax_data();
    void reachesMax();
};

void TestTestPlan::defaultPlan_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("bIIII");
    QTest::addColumn<bool>("bOptional");  // repeatability and eccentricity
    QTest::addColumn<QString>("plan");
    // e = 5 g, Max 15000 g: 100 g = 20 e, 2500 g = 500 e, 7500 g = Max/2 and 10000 g = 2000 e; Max
    // is loaded once on the way up, and the way down mirrors the upward loads before the zero
    // return.
    QTest::newRow("III 15 kg / 5 g") << "5/15000" << false << false
        << "u0 u100 u2500 u7500 u10000 u15000 d10000 d7500 d2500 d100 z0";
    QTest::newRow("III 15 kg / 5 g, optional tests") << "5/15000" << false << true
        << "u0 u100 u2500 u7500 u10000 u15000 d10000 d7500 d2500 d100 z0 r7500 r7500 r7500 "
           "c0:5000 c1:5000 c2:5000 c3:5000 c4:5000";
    // e = 1 g: 20 g = 20 e, 500 g = 500 e and 2000 g = 2000 e, with Max/2 = 1500 g placed between
    // them in order.
    QTest::newRow("III 3 kg / 1 g: 2000 e below Max") << "1/3000" << false << false
        << "u0 u20 u500 u1500 u2000 u3000 d2000 d1500 d500 d20 z0";
    QTest::newRow("III 30 kg / 10 g: 2000 e above Max/2") << "10/30000" << false << false
        << "u0 u200 u5000 u15000 u20000 u30000 d20000 d15000 d5000 d200 z0";
    // e = 10 g, Max 3000 g: 500 e would be 5000 g and 2000 e 20000 g, both above Max, so only 20 e
    // (200 g), Max/2 and Max remain.
    QTest::newRow("III 3 kg / 10 g: 500 e above Max") << "10/3000" << false << false
        << "u0 u200 u1500 u3000 d1500 d200 z0";
    // 2000 e = 10000 g coincides with Max and appears once.
    QTest::newRow("III 10 kg / 5 g: 2000 e is Max") << "5/10000" << false << false
        << "u0 u100 u2500 u5000 u10000 d5000 d2500 d100 z0";
    // Class IIII uses 10 e, 50 e and 200 e here (50, 250 and 1000 g at e = 5 g) instead of 20 e,
    // 500 e and 2000 e.
    QTest::newRow("IIII 5 kg / 5 g") << "5/5000" << true << false
        << "u0 u50 u250 u1000 u2500 u5000 d2500 d1000 d250 d50 z0";
    QTest::newRow("IIII 3 kg / 10 g") << "10/3000" << true << false
        << "u0 u100 u500 u1500 u2000 u3000 d2000 d1500 d500 d100 z0";
    // Preset 0 has e1 = 2 g up to 6000 g and e2 = 5 g up to 15000 g: 40 g = 20 e1, 1000 g = 500
    // e1, 4000 g = 2000 e1, 6000 g ends the first range, 7500 g = Max/2 and 10000 g = 2000 e2.
    QTest::newRow("III 6/15 kg 2/5 g") << "preset 0" << false << false
        << "u0 u40 u1000 u4000 u6000 u7500 u10000 u15000 d10000 d7500 d6000 d4000 d1000 d40 z0";
    QTest::newRow("III 15/30 kg 5/10 g") << "preset 1" << false << false
        << "u0 u100 u2500 u10000 u15000 u20000 u30000 d20000 d15000 d10000 d2500 d100 z0";
    // In class IIII the same preset takes 20 g, 100 g and 400 g, that is 10, 50 and 200 e1.
    QTest::newRow("IIII 6/15 kg 2/5 g") << "preset 0" << true << false
        << "u0 u20 u100 u400 u6000 u7500 u15000 d7500 d6000 d400 d100 d20 z0";
}

void TestTestPlan::defaultPlan()
{
    QFETCH(QString, range);
    QFETCH(bool, bIIII);
    QFETCH(bool, bOptional);
    QFETCH(QString, plan);
    // The single flag switches on both the repeatability rows and the eccentricity rows.
    const TTestPlan p = TTestPlan::Default(RangeOf(range), bIIII ? TAccuracyClass::IIII : TAccuracyClass::III, bOptional,
                                           bOptional);
    QCOMPARE(Describe(p), plan);
    QCOMPARE(p.HasRepeatability(), bOptional);
    QCOMPARE(p.HasEccentricity(), bOptional);
}

void TestTestPlan::parseLoad_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("grams");  // -1: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("plain") << "5/15000" << "7500" << 7500LL << "";
    QTest::newRow("blanks around") << "5/15000" << "  7500\t" << 7500LL << "";
    QTest::newRow("zero") << "5/15000" << "0" << 0LL << "";
    // The limit is Max plus 9 e, inclusive: 15000 + 9 × 5 = 15045 g. For preset 1 it uses e2 = 10
    // g: 30000 + 90 = 30090 g.
    QTest::newRow("Max + 9 e") << "5/15000" << "15045" << 15045LL << "";
    QTest::newRow("Max + 9 e + 1 g") << "5/15000" << "15046" << -1LL << "砝码 15046 g 不在 0 到 15045 g（最大秤量加 9 个分度值）之间";
    QTest::newRow("preset: Max + 9 e2") << "preset 1" << "30091" << -1LL << "砝码 30091 g 不在 0 到 30090 g";
    // The operator's number rule, as in the window's boxes: a sign and "$" are
    // taken, the range then refuses what lies below zero.
    QTest::newRow("negative") << "5/15000" << "-5" << -1LL << "砝码 -5 g 不在 0 到 15045 g";
    QTest::newRow("plus sign") << "5/15000" << "+5" << 5LL << "";
    // A "$" prefix is read as hexadecimal, as is "0x" in the next row; the parsed value then goes
    // through the same range check.
    QTest::newRow("hexadecimal") << "5/15000" << "$1D4C" << 7500LL << "";
    QTest::newRow("hexadecimal past Max") << "5/15000" << "0x7FFFFFFF" << -1LL << "不在 0 到 15045 g";
    QTest::newRow("fraction") << "5/15000" << "7500.5" << -1LL << "“7500.5”不是整克数";
    QTest::newRow("exponent") << "5/15000" << "1e4" << -1LL << "“1e4”不是整克数";
    QTest::newRow("a word") << "5/15000" << "heavy" << -1LL << "“heavy”不是整克数";
    QTest::newRow("empty") << "5/15000" << "" << -1LL << "“”不是整克数";
    QTest::newRow("unit typed") << "5/15000" << "7500 g" << -1LL << "“7500 g”不是整克数";
    // A number too large for 64 bits is refused with the range message, not the not-a-number
    // message.
    QTest::newRow("more digits than 64 bits") << "5/15000" << "99999999999999999999999" << -1LL << "不在 0 到 15045 g";
}

void TestTestPlan::parseLoad()
{
    QFETCH(QString, range);
    QFETCH(QString, text);
    QFETCH(qlonglong, grams);
    QFETCH(QString, message);
    // A load that parses is compared with the row's grams, so a row expecting -1 fails here if
    // nothing is thrown.
    try {
        const std::int64_t got = TTestPlan::ParseLoad(RangeOf(range), text.toStdString());
        QCOMPARE(qlonglong(got), grams);
    } catch (const ECalibrationError& e) {
        // Any refusal must belong to a row marked -1, and the row's message need only be a
        // fragment of the refusal text.
        QVERIFY2(grams < 0, e.what());
        QVERIFY2(QString::fromStdString(e.Message().Text()).contains(message), e.what());
    }
}

void TestTestPlan::edits()
{
    const TScaleRange range = TScaleRange::Single(5, 15000);
    TTestPlan plan = TTestPlan::Default(range, TAccuracyClass::III);
    const TTestPlan before = plan;

    // Refused edits change nothing.
    QVERIFY(plan.SetLoadText(range, 3, "abc"));
    QVERIFY(plan.SetLoad(range, 3, 15046));
    QVERIFY(plan.SetLoad(range, 99, 100));
    QVERIFY(plan.Insert(range, 2, {TRowKind::Up, 20000}));
    // The refused edits must leave the plan equal to its copy taken before them.
    QCOMPARE(plan, before);

    // The weights at hand: 7000 g instead of 7500 g.
    QVERIFY(!plan.SetLoadText(range, 3, "7000"));
    QVERIFY(!plan.SetLoad(range, 7, 7000));
    QVERIFY(!plan.Insert(range, 1, {TRowKind::Up, 50}));
    // Removing an index past the end, 99 in the next call, is expected to change nothing.
    plan.Remove(5);  // u10000 moved to 5 by the insert
    plan.Remove(99);
    QCOMPARE(Describe(plan), QString("u0 u50 u100 u2500 u7000 u15000 d10000 d7000 d2500 d100 z0"));

    // Loads still allowed after the capacity shrinks?
    QVERIFY(plan.Check(TScaleRange::Single(5, 10000)));
    QVERIFY(!plan.Check(range));
}

void TestTestPlan::fromLoads()
{
    const TScaleRange range = TScaleRange::Single(5, 15000);
    const std::vector<std::int64_t> loads{0, 100, 2500, 7500, 15000, 7500, 2500, 0};
    // The loads rise to 15000 g and fall back, so they become u and d rows, and the final 0
    // becomes the zero return. Repeatability adds three r rows at 7500 g.
    const TTestPlan plan = TTestPlan::FromLoads(range, loads, true, false);
    QCOMPARE(Describe(plan), QString("u0 u100 u2500 u7500 u15000 d7500 d2500 z0 r7500 r7500 r7500"));
    // WeighingLoads returns only the weighing rows, so the repeat rows do not show and the input
    // comes back unchanged.
    QCOMPARE(plan.WeighingLoads(), loads);
    // Eccentricity as OIML R 76-2 takes it: the centre first, then each corner.
    const TTestPlan centred = TTestPlan::FromLoads(range, loads, false, true);
    QCOMPARE(Describe(centred), QString("u0 u100 u2500 u7500 u15000 d7500 d2500 z0 c0:5000 c1:5000 c2:5000 c3:5000 c4:5000"));
    QVERIFY(centred.HasEccentricity() && !centred.HasRepeatability());
    QCOMPARE(centred.WeighingLoads(), loads);
    // EccentricityRows gives EccentricityCount rows for the given load, starting with corner 0 at
    // that load.
    QCOMPARE(int(TTestPlan::EccentricityRows(2000).size()), TTestPlan::EccentricityCount);
    QCOMPARE(TTestPlan::EccentricityRows(2000).front(), (TPlanRow{TRowKind::Corner, 2000, 0}));

    // The default plan's loads make the same plan again.
    const TTestPlan byDefault = TTestPlan::Default(range, TAccuracyClass::III);
    // Feeding the default plan's weighing loads back in must rebuild an equal plan.
    QCOMPARE(TTestPlan::FromLoads(range, byDefault.WeighingLoads()), byDefault);

    // 16000 g lies above the 15045 g limit, so building the plan throws instead of returning it.
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TTestPlan::FromLoads(range, {0, 16000}));
}

void TestTestPlan::reachesMax_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QList<qint64>>("loads");  // the weighing test; empty: the default plan
    QTest::addColumn<bool>("bOptional");       // repeatability and eccentricity rows too
    QTest::addColumn<QString>("refused");
    QTest::newRow("default, 15 kg") << "5/15000" << QList<qint64>{} << true << "";
    QTest::newRow("default, 6/15 kg") << "preset 0" << QList<qint64>{} << false << "";
    QTest::newRow("up to Max") << "5/15000" << QList<qint64>{0, 7500, 15000, 0} << false << "";
    // A top load above Max but within Max + 9 e still counts as reaching Max.
    QTest::newRow("Max + 9 e") << "5/15000" << QList<qint64>{0, 15045, 0} << false << "";
    QTest::newRow("1 g short") << "5/15000" << QList<qint64>{0, 7500, 14999, 0} << false
                               << "检定计划的称量测试最重只到 14999 g，应到最大秤量 15000 g（OIML R 76-1：从零到最大秤量）";
    // The 15 kg plan left as it was after the range went to 30 kg.
    QTest::newRow("half of Max") << "10/30000" << QList<qint64>{0, 100, 2500, 7500, 10000, 15000, 0} << false
                                 << "检定计划的称量测试最重只到 15000 g，应到最大秤量 30000 g（OIML R 76-1：从零到最大秤量）";
    // Repetitions and corners are no part of the weighing test.
    QTest::newRow("only zero, with the optional rows") << "5/15000" << QList<qint64>{0} << true
                               << "检定计划的称量测试最重只到 0 g，应到最大秤量 15000 g（OIML R 76-1：从零到最大秤量）";
}

void TestTestPlan::reachesMax()
{
    QFETCH(QString, range);
    QFETCH(QList<qint64>, loads);
    QFETCH(bool, bOptional);
    QFETCH(QString, refused);
    const TScaleRange r = RangeOf(range);
    // An empty load list means the default plan; otherwise the listed loads build the weighing
    // test.
    const TTestPlan plan = loads.isEmpty() ? TTestPlan::Default(r, TAccuracyClass::III, bOptional, bOptional)
                                           : TTestPlan::FromLoads(r, {loads.begin(), loads.end()}, bOptional, bOptional);
    const auto fault = plan.CheckReachesMax(r);
    QCOMPARE(fault ? QString::fromStdString(fault->Text()) : QString(), refused);
}

SCALES_TEST_CLASS("testplan", TestTestPlan);

#include "tst_testplan.moc"
