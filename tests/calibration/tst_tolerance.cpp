// The MPE table at and around every boundary: both classes, both kinds,
// single and multi-interval ranges.
#include "ScaleRange.h"
#include "TestRunner.h"
#include "ToleranceTable.h"

#include <QtTest>

using namespace scales;

namespace {

// "e/Max" for one division value, "preset N" for a preset.
TScaleRange RangeOf(const QString& text)
{
    if (text.startsWith("preset "))
        return TScaleRange::Preset(text.mid(7).toInt());
    const QStringList parts = text.split('/');
    return TScaleRange::Single(parts[0].toInt(), parts[1].toLongLong());
}

}  // namespace

class TestTolerance : public QObject {
    Q_OBJECT

private slots:
    void mpe_data();
    void mpe();
    void admits_data();
    void admits();
    void divisionOfPartialRange_data();
    void divisionOfPartialRange();
    void classTable_data();
    void classTable();
};

void TestTolerance::mpe_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("bIIII");
    QTest::addColumn<bool>("bInService");
    QTest::addColumn<qlonglong>("load");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("milligrams");  // the MPE

    // Each row gives the expected division the MPE is counted in and the MPE in milligrams.
    auto row = [](const char* name, const char* range, bool bIIII, bool bInService, qlonglong load, int e, int mg) {
        QTest::newRow(name) << QString(range) << bIIII << bInService << load << e << mg;
    };
    // Class III, e = 5 g: 500 e = 2500 g, 2000 e = 10000 g, 10000 e = 50000 g.
    row("III 0", "5/50000", false, false, 0, 5, 2500);
    row("III 499 e", "5/50000", false, false, 2495, 5, 2500);
    row("III 500 e itself", "5/50000", false, false, 2500, 5, 2500);
    row("III 500 e + 1 g", "5/50000", false, false, 2501, 5, 5000);
    row("III 2000 e itself", "5/50000", false, false, 10000, 5, 5000);
    row("III 2000 e + 1 g", "5/50000", false, false, 10001, 5, 7500);
    row("III 10000 e", "5/50000", false, false, 50000, 5, 7500);
    // 50045 g is above 10000 e yet still gets 1.5 e: no band lies beyond it.
    row("III beyond 10000 e keeps 1.5 e", "5/50000", false, false, 50045, 5, 7500);
    // In service each band's MPE is doubled: 1 e, 2 e and 3 e, that is 5000, 10000 and 15000 mg.
    row("III in service 500 e", "5/50000", false, true, 2500, 5, 5000);
    row("III in service 500 e + 1 g", "5/50000", false, true, 2501, 5, 10000);
    row("III in service 2000 e", "5/50000", false, true, 10000, 5, 10000);
    row("III in service 2000 e + 1 g", "5/50000", false, true, 10001, 5, 15000);
    row("III e = 1, 500 e", "1/3000", false, false, 500, 1, 500);
    row("III e = 1, 501 g", "1/3000", false, false, 501, 1, 1000);
    // Class IIII, e = 10 g: 50 e = 500 g, 200 e = 2000 g, 1000 e = 10000 g.
    row("IIII 0", "10/10000", true, false, 0, 10, 5000);
    // Class IIII at e = 10 g: 0.5 e up to 50 e (500 g), 1 e up to 200 e (2000 g), then 1.5 e.
    row("IIII 50 e itself", "10/10000", true, false, 500, 10, 5000);
    row("IIII 50 e + 1 g", "10/10000", true, false, 501, 10, 10000);
    row("IIII 200 e itself", "10/10000", true, false, 2000, 10, 10000);
    row("IIII 200 e + 1 g", "10/10000", true, false, 2001, 10, 15000);
    row("IIII 1000 e", "10/10000", true, false, 10000, 10, 15000);
    row("IIII in service 50 e", "10/10000", true, true, 500, 10, 10000);
    row("IIII in service 50 e + 1 g", "10/10000", true, true, 501, 10, 20000);
    row("IIII in service 200 e + 1 g", "10/10000", true, true, 2001, 10, 30000);
    // "6/15kg 2/5g": e1 = 2 g to 6000 g, e2 = 5 g to 15000 g.
    row("6/15 kg 500 e1", "preset 0", false, false, 1000, 2, 1000);
    row("6/15 kg 500 e1 + 1 g", "preset 0", false, false, 1001, 2, 2000);
    row("6/15 kg 2000 e1", "preset 0", false, false, 4000, 2, 2000);
    row("6/15 kg 2000 e1 + 1 g", "preset 0", false, false, 4001, 2, 3000);
    row("6/15 kg end of the first range", "preset 0", false, false, 6000, 2, 3000);
    // One gram past 6000 g the division becomes e2 = 5 g; 6001 g is about 1200 e2, inside the 1 e
    // band, giving 5000 mg.
    row("6/15 kg first gram of the second range", "preset 0", false, false, 6001, 5, 5000);
    row("6/15 kg 2000 e2", "preset 0", false, false, 10000, 5, 5000);
    row("6/15 kg 2000 e2 + 1 g", "preset 0", false, false, 10001, 5, 7500);
    row("6/15 kg Max", "preset 0", false, false, 15000, 5, 7500);
    row("6/15 kg in service, second range", "preset 0", false, true, 6001, 5, 10000);
    // 401 g is 200.5 e1 at e1 = 2 g, past 200 e, so 1.5 e1 = 3000 mg.
    row("6/15 kg IIII, 200 e1 + 1 g", "preset 0", true, false, 401, 2, 3000);
    // "15/30kg 5/10g": e1 = 5 g to 15000 g, e2 = 10 g to 30000 g.
    row("15/30 kg 500 e1", "preset 1", false, false, 2500, 5, 2500);
    row("15/30 kg end of the first range", "preset 1", false, false, 15000, 5, 7500);
    // Above 15000 g, e2 = 10 g applies; 15001 g is about 1500 e2, so 1 e2 = 10000 mg.
    row("15/30 kg first gram of the second range", "preset 1", false, false, 15001, 10, 10000);
    row("15/30 kg 2000 e2", "preset 1", false, false, 20000, 10, 10000);
    row("15/30 kg 2000 e2 + 1 g", "preset 1", false, false, 20001, 10, 15000);
}

void TestTolerance::mpe()
{
    QFETCH(QString, range);
    QFETCH(bool, bIIII);
    QFETCH(bool, bInService);
    QFETCH(qlonglong, load);
    QFETCH(int, e);
    QFETCH(int, milligrams);
    const TMpe mpe = TToleranceTable::For(RangeOf(range), bIIII ? TAccuracyClass::IIII : TAccuracyClass::III,
                                          bInService ? TVerificationKind::InService : TVerificationKind::Initial, load);
    QCOMPARE(mpe.E, e);
    QCOMPARE(mpe.Milligrams(), qint64(milligrams));
}

void TestTolerance::admits_data()
{
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("halfE");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("bAdmitted");
    // halfE counts half divisions: 5 g with 1 gives ±2.5 g, so a whole-gram error of 2 passes and
    // 3 fails.
    QTest::newRow("±2.5 g, +2") << 5 << 1 << 2 << true;
    QTest::newRow("±2.5 g, +3") << 5 << 1 << 3 << false;
    QTest::newRow("±2.5 g, -2") << 5 << 1 << -2 << true;
    QTest::newRow("±2.5 g, -3") << 5 << 1 << -3 << false;
    // The limit is inclusive: ±5 g admits both +5 and -5.
    QTest::newRow("±5 g, +5") << 5 << 2 << 5 << true;
    QTest::newRow("±5 g, -5") << 5 << 2 << -5 << true;
    QTest::newRow("±5 g, +6") << 5 << 2 << 6 << false;
    QTest::newRow("±0.5 g, 0") << 1 << 1 << 0 << true;
    QTest::newRow("±0.5 g, +1") << 1 << 1 << 1 << false;
    QTest::newRow("±7.5 g, +7") << 5 << 3 << 7 << true;
    QTest::newRow("±7.5 g, +8") << 5 << 3 << 8 << false;
}

void TestTolerance::admits()
{
    QFETCH(int, e);
    QFETCH(int, halfE);
    QFETCH(int, error);
    QFETCH(bool, bAdmitted);
    QCOMPARE(TMpe({e, halfE}).Admits(error), bAdmitted);
}

void TestTolerance::divisionOfPartialRange_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<qlonglong>("load");
    QTest::addColumn<int>("e");
    QTest::addColumn<qlonglong>("limit");  // Max + 9 e
    QTest::newRow("single") << "10/30000" << 12345LL << 10 << 30090LL;
    // EAt uses e1 up to and including 6000 g and e2 above it, even beyond Max. The limit is 15000
    // + 9 × 5 = 15045 g, taken with e2.
    QTest::newRow("6/15 kg, zero") << "preset 0" << 0LL << 2 << 15045LL;
    QTest::newRow("6/15 kg, 6000 g") << "preset 0" << 6000LL << 2 << 15045LL;
    QTest::newRow("6/15 kg, 6001 g") << "preset 0" << 6001LL << 5 << 15045LL;
    QTest::newRow("6/15 kg, beyond Max") << "preset 0" << 20000LL << 5 << 15045LL;
    QTest::newRow("15/30 kg, 15001 g") << "preset 1" << 15001LL << 10 << 30090LL;
    // A negative load, as with a lifted platform, gets the first division, e1 = 5 g.
    QTest::newRow("15/30 kg, lifted platform") << "preset 1" << -100LL << 5 << 30090LL;
}

void TestTolerance::divisionOfPartialRange()
{
    QFETCH(QString, range);
    QFETCH(qlonglong, load);
    QFETCH(int, e);
    QFETCH(qlonglong, limit);
    QCOMPARE(RangeOf(range).EAt(load), e);
    QCOMPARE(RangeOf(range).Limit(), qint64(limit));
}

void TestTolerance::classTable_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("bIIII");
    QTest::addColumn<QString>("refused");  // the message, empty when allowed

    // Builds the expected refusal text from the class, e, Max, the printed n and the allowed
    // bounds of n.
    const auto n = [](const char* c, int e, int max, const char* nText, int low, int high) {
        return QString("%1 级、分度值 %2 g、最大秤量 %3 g：分度数 n = %4，OIML R 76-1 表 3 要求 %5 到 %6")
            .arg(c).arg(e).arg(max).arg(nText).arg(low).arg(high);
    };
    // Class III, e from 0.1 g to 2 g: n from 100 to 10000.
    QTest::newRow("III 1 g, n = 100") << "1/100" << false << "";
    // n = Max / e; 99 g at e = 1 g gives n = 99, one below the lower bound of 100.
    QTest::newRow("III 1 g, n = 99") << "1/99" << false << n("III", 1, 99, "99", 100, 10000);
    QTest::newRow("III 1 g, n = 10000") << "1/10000" << false << "";
    QTest::newRow("III 1 g, n = 10001") << "1/10001" << false << n("III", 1, 10001, "10001", 100, 10000);
    // 20001 / 2 = 10000.5 is printed with its fraction and lies above 10000.
    QTest::newRow("III 2 g, n = 10000.5") << "2/20001" << false << n("III", 2, 20001, "10000.5", 100, 10000);
    QTest::newRow("III 2 g, n = 200") << "2/400" << false << "";
    // Class III, e from 5 g: n from 500 to 10000.
    QTest::newRow("III 5 g, n = 500") << "5/2500" << false << "";
    QTest::newRow("III 5 g, n = 499") << "5/2495" << false << n("III", 5, 2495, "499", 500, 10000);
    QTest::newRow("III 5 g, n = 3000") << "5/15000" << false << "";
    QTest::newRow("III 5 g, n = 10000") << "5/50000" << false << "";
    QTest::newRow("III 5 g, n = 10001") << "5/50005" << false << n("III", 5, 50005, "10001", 500, 10000);
    QTest::newRow("III 10 g, n = 3000") << "10/30000" << false << "";
    // e = 3 g falls between the 2 g and 5 g bands for class III, so it is refused with its own
    // message rather than an n check.
    QTest::newRow("III 3 g: not in the table") << "3/3000" << false
                                               << "III 级不能用分度值 3 g：OIML R 76-1 表 3 只有 0.1 g 到 2 g 和 5 g 以上";
    // Class IIII, e from 5 g: n from 100 to 1000.
    QTest::newRow("IIII 5 g, n = 3000") << "5/15000" << true << n("IIII", 5, 15000, "3000", 100, 1000);
    QTest::newRow("IIII 5 g, n = 1000") << "5/5000" << true << "";
    QTest::newRow("IIII 5 g, n = 1001") << "5/5005" << true << n("IIII", 5, 5005, "1001", 100, 1000);
    QTest::newRow("IIII 5 g, n = 100") << "5/500" << true << "";
    QTest::newRow("IIII 5 g, n = 99") << "5/495" << true << n("IIII", 5, 495, "99", 100, 1000);
    QTest::newRow("IIII 10 g, n = 1000") << "10/10000" << true << "";
    QTest::newRow("IIII 2 g") << "2/400" << true << "IIII 级不能用分度值 2 g：OIML R 76-1 表 3 要求 5 g 以上";
    // Each partial range on its own.
    QTest::newRow("III 6/15 kg") << "preset 0" << false << "";
    QTest::newRow("III 15/30 kg") << "preset 1" << false << "";
    // For class IIII the first partial range's 2 g division is already refused.
    QTest::newRow("IIII 6/15 kg: 2 g") << "preset 0" << true << "IIII 级不能用分度值 2 g：OIML R 76-1 表 3 要求 5 g 以上";
    // Preset 1 under IIII is refused on its first partial range: e1 = 5 g, 15000 g, n = 3000.
    QTest::newRow("IIII 15/30 kg: n = 3000") << "preset 1" << true << n("IIII", 5, 15000, "3000", 100, 1000);
}

void TestTolerance::classTable()
{
    QFETCH(QString, range);
    QFETCH(bool, bIIII);
    QFETCH(QString, refused);
    // CheckClass returns a fault only when the range does not fit the class; no fault compares as
    // an empty string.
    const auto fault = TToleranceTable::CheckClass(RangeOf(range), bIIII ? TAccuracyClass::IIII : TAccuracyClass::III);
    QCOMPARE(fault ? QString::fromStdString(fault->Text()) : QString(), refused);
}

SCALES_TEST_CLASS("tolerance", TestTolerance);

#include "tst_tolerance.moc"
