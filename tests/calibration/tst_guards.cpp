// The guards' rules at and around each boundary: the zero-setting range,
// the span band, the distance from an asked load, the overload.
#include "CalibrationGuards.h"
#include "TestRunner.h"

#include <QtTest>

using namespace scales;

namespace {

// Hands the message's untranslated text to Qt as a QString, so that QCOMPARE and startsWith can
// work on it.
QString Text(const TCalibrationMessage& m)
{
    return QString::fromStdString(m.Text());
}

}  // namespace

// Each _data slot builds rows that its paired slot fetches and checks against one static function
// of TCalibrationGuards, across the values just inside and just outside each bound.
class TestGuards : public QObject {
    Q_OBJECT

private slots:
    void beforeZero_data();
    void beforeZero();
    void beforeSpan_data();
    void beforeSpan();
    void atPoint_data();
    void atPoint();
    void overload_data();
    void overload();
};

// A row is named when BeforeZero is expected to report the reading. The band is 20 % of Max on
// either side of zero, and the bound itself counts as inside: 3000 g and -3000 g pass at Max 15000
// g, while 3005 g and -3001 g do not.
void TestGuards::beforeZero_data()
{
    QTest::addColumn<qlonglong>("max");
    QTest::addColumn<int>("reading");
    QTest::addColumn<bool>("named");
    // 20 % of 15000 g is 3000 g; the bound itself is inside.
    QTest::newRow("empty") << 15000LL << 0 << false;
    QTest::newRow("3000 g: 20 % itself") << 15000LL << 3000 << false;
    QTest::newRow("3005 g: beyond") << 15000LL << 3005 << true;
    QTest::newRow("-3000 g") << 15000LL << -3000 << false;
    QTest::newRow("-3001 g") << 15000LL << -3001 << true;
    // 20 % of 14999 g is 2999.8 g, so the bound is compared exactly rather than rounded to 3000 g:
    // 2999 g is inside and 3000 g is outside.
    QTest::newRow("odd Max: 20 % of 14999 g is 2999.8 g") << 14999LL << 2999 << false;
    QTest::newRow("odd Max: 3000 g is beyond 2999.8 g") << 14999LL << 3000 << true;
}

void TestGuards::beforeZero()
{
    QFETCH(qlonglong, max);
    QFETCH(int, reading);
    QFETCH(bool, named);
    // The range has e = 1 g, so every whole-gram reading is a possible indication.
    const auto range = TScaleRange::Single(1, max);
    const auto found = TCalibrationGuards::BeforeZero(range, reading);
    QCOMPARE(found.has_value(), named);
    // WithinZeroRange has to agree with BeforeZero, being true exactly when nothing is named.
    QCOMPARE(TCalibrationGuards::WithinZeroRange(range, reading), !named);
    if (found) {
        QCOMPARE(found->Kind, TGuardKind::ZeroFar);
        QCOMPARE(found->Reading, reading);
        // BandMg is in milligrams, 20 % of Max: 15000 g gives 15000 × 200 = 3000000 mg, and 14999
        // g gives 2999800 mg, which keeps the fractional bound exact.
        QCOMPARE(found->BandMg, max * 200);
        // Only the opening of the text is fixed; on failure the whole message is printed.
        QVERIFY2(Text(found->Message).startsWith(QString("读数 %1 g，离零点超过最大秤量的 20 %").arg(reading)),
                 qPrintable(Text(found->Message)));
    }
}

// The band is percent of the weight on either side, with its ends included. At 15000 g and 5 % it
// is 750 g, so 15750 g and 14250 g are taken.
void TestGuards::beforeSpan_data()
{
    QTest::addColumn<qlonglong>("weight");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("message");  // empty: taken
    QTest::newRow("on the weight") << 15000LL << 5 << 15000 << "";
    QTest::newRow("+5 % itself") << 15000LL << 5 << 15750 << "";
    QTest::newRow("+5 % + 1 g") << 15000LL << 5 << 15751 << "应为 15000 g，读数 15751 g：请检查砝码";
    QTest::newRow("-5 % itself") << 15000LL << 5 << 14250 << "";
    QTest::newRow("-5 % - 1 g") << 15000LL << 5 << 14249 << "应为 15000 g，读数 14249 g：请检查砝码";
    QTest::newRow("14000 g for 15000 g") << 15000LL << 5 << 14000 << "应为 15000 g，读数 14000 g：请检查砝码";
    QTest::newRow("1000 g for 15000 g") << 15000LL << 5 << 1000 << "应为 15000 g，读数 1000 g：请检查砝码";
    // 10 % of 15000 g is 1500 g, so a reading 1000 g short is inside.
    QTest::newRow("a band of 10 % takes 14000 g") << 15000LL << 10 << 14000 << "";
    // 5 % of 999 g is 49.95 g, so being 50 g off (1049 g) is out while 49 g off (1048 g) is in;
    // the band is not rounded up to 50 g.
    QTest::newRow("5 % of 999 g is 49.95 g: 50 g off is out") << 999LL << 5 << 1049 << "应为 999 g，读数 1049 g：请检查砝码";
    QTest::newRow("49 g off is in") << 999LL << 5 << 1048 << "";
}

void TestGuards::beforeSpan()
{
    QFETCH(qlonglong, weight);
    QFETCH(int, percent);
    QFETCH(int, reading);
    QFETCH(QString, message);
    const auto found = TCalibrationGuards::BeforeSpan(weight, percent, reading);
    QCOMPARE(found.has_value(), !message.isEmpty());
    if (found) {
        QCOMPARE(Text(found->Message), message);
        QCOMPARE(found->Kind, TGuardKind::SpanOffBand);
        QCOMPARE(found->Expected, weight);
        // BandMg is weight × 1000 × percent / 100, which is weight × percent × 10: 15000 × 5 × 10
        // = 750000 mg.
        QCOMPARE(found->BandMg, weight * percent * 10);
    }
}

// Each row expects bandMg to be the larger of 1 % of Max and ten times the class III MPE at the
// load, with the in-service MPE doubled; a reading exactly that far off the load is still
// accepted.
void TestGuards::atPoint_data()
{
    QTest::addColumn<QString>("range");  // e/Max
    QTest::addColumn<bool>("bInService");
    QTest::addColumn<qlonglong>("load");
    QTest::addColumn<int>("reading");
    QTest::addColumn<bool>("named");
    QTest::addColumn<qlonglong>("bandMg");
    // 15 kg / 5 g: 1 % of Max is 150 g; 10 MPE is 25 g at 200 g, 75 g at
    // Max: the 1 % rules both.
    QTest::newRow("200 g read 1200 g") << "5/15000" << false << 200LL << 1200 << true << 150000LL;
    QTest::newRow("200 g + 150 g itself") << "5/15000" << false << 200LL << 350 << false << 150000LL;
    QTest::newRow("200 g + 155 g") << "5/15000" << false << 200LL << 355 << true << 150000LL;
    QTest::newRow("200 g - 155 g") << "5/15000" << false << 200LL << 45 << true << 150000LL;
    // At zero load a reading exactly one band away (150 g) is still accepted.
    QTest::newRow("0 g read 150 g") << "5/15000" << false << 0LL << 150 << false << 150000LL;
    // 1 kg / 1 g, n = 1000: 1 % is 10 g, 10 MPE at 600 g (1 e) is 10 g
    // too, in service 20 g.
    QTest::newRow("1 kg, 600 g + 10 g itself") << "1/1000" << false << 600LL << 610 << false << 10000LL;
    QTest::newRow("1 kg, 600 g + 11 g") << "1/1000" << false << 600LL << 611 << true << 10000LL;
    QTest::newRow("1 kg in service: 10 MPE is 20 g") << "1/1000" << true << 600LL << 620 << false << 20000LL;
    QTest::newRow("1 kg in service, 21 g off") << "1/1000" << true << 600LL << 621 << true << 20000LL;
    // 3 kg / 1 g: 10 MPE at 2500 g (1.5 e) is 15 g, 1 % is 30 g.
    QTest::newRow("3 kg, 2500 g + 30 g") << "1/3000" << false << 2500LL << 2530 << false << 30000LL;
    QTest::newRow("3 kg, 2500 g + 31 g") << "1/3000" << false << 2500LL << 2531 << true << 30000LL;
    // 50 kg / 20 g in service at Max (1.5 e doubled, 60 g): 10 MPE is 600 g, 1 % is 500 g.
    QTest::newRow("50 kg in service: 10 MPE rules") << "20/50000" << true << 50000LL << 50600 << false << 600000LL;
    QTest::newRow("50 kg in service, 620 g off") << "20/50000" << true << 50000LL << 50620 << true << 600000LL;
    QTest::newRow("50 kg initial: 1 % rules") << "20/50000" << false << 50000LL << 49500 << false << 500000LL;
    QTest::newRow("50 kg initial, 520 g short") << "20/50000" << false << 50000LL << 49480 << true << 500000LL;
}

void TestGuards::atPoint()
{
    QFETCH(QString, range);
    QFETCH(bool, bInService);
    QFETCH(qlonglong, load);
    QFETCH(int, reading);
    QFETCH(bool, named);
    QFETCH(qlonglong, bandMg);
    // The range column has to hold exactly one '/', since parts[1] is indexed without a check.
    const QStringList parts = range.split('/');
    const auto r = TScaleRange::Single(parts[0].toInt(), parts[1].toLongLong());
    const auto kind = bInService ? TVerificationKind::InService : TVerificationKind::Initial;
    // The band is compared on its own, so a wrong band fails even when the reading lands on the
    // expected side.
    QCOMPARE(TCalibrationGuards::PointBandMg(r, TAccuracyClass::III, kind, load), bandMg);
    const auto found = TCalibrationGuards::AtPoint(r, TAccuracyClass::III, kind, load, reading);
    QCOMPARE(found.has_value(), named);
    if (found)
        QCOMPARE(Text(found->Message), QString("应为 %1 g，读数 %2 g：请检查砝码").arg(load).arg(reading));
}

// An "O" status is an overload at any weight. For the other statuses the bound is Max + 9 e, 15000
// + 45 = 15045 g, and that bound itself is not an overload.
void TestGuards::overload_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("overload");
    // 15 kg / 5 g: Max + 9 e is 15045 g.
    QTest::newRow("O") << "O" << 15000 << true;
    QTest::newRow("O at a small weight") << "O" << 200 << true;
    QTest::newRow("S at Max + 9 e") << "S" << 15045 << false;
    QTest::newRow("S above Max + 9 e") << "S" << 15046 << true;
    QTest::newRow("U above Max + 9 e") << "U" << 32140 << true;
    QTest::newRow("S at Max") << "S" << 15000 << false;
}

void TestGuards::overload()
{
    QFETCH(QString, status);
    QFETCH(int, weight);
    QFETCH(bool, overload);
    const auto range = TScaleRange::Single(5, 15000);
    // The status column is a QString, so its first UTF-16 unit is taken as the status character.
    const char16_t s = status[0].unicode();
    // The braces build IsOverload's reading argument from the status, the weight and a flag that
    // is true only on the "S" rows.
    QCOMPARE(TCalibrationGuards::IsOverload(range, {s, weight, s == u'S'}), overload);
}

SCALES_TEST_CLASS("guards", TestGuards);

#include "tst_guards.moc"
