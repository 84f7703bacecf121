// Weight sets: the fewest pieces for a load, the one-third rule of OIML
// R 76-1 3.7.1 at and around its bound for M1, F2 and F1 weights on
// instruments of e = 1 to 10 g, loads a set cannot make, a set past its
// due date, and the INI file.
#include "TestRunner.h"
#include "WeightSet.h"

#include <QtTest>

#include <filesystem>

using namespace scales;
using namespace std::chrono;

namespace {

// Pieces as the INI's PIECES value.
TWeightSet Set(TWeightClass c, const std::string& pieces, const std::string& due = "2027-06-30")
{
    // Builds the text of a weight-set INI file and reads it with FromIniText under the name WS-01.
    // Every test here therefore goes through the same reader as a saved file, and each expected
    // message names WS-01.
    std::string text = "[WEIGHTSET]\nCLASS=" + std::string(WeightClassName(c)) +
                       "\nCERTIFICATE=JL2026-0415\nDUE=" + due + "\nPIECES=" + pieces + "\n";
    return TWeightSet::FromIniText(text, "WS-01");
}

// A class III instrument of one division value, Max far enough for any row.
TScaleRange Range(int e)
{
    // Max is 100000 divisions, for example 1 000 000 g when e = 10.
    return TScaleRange::Single(e, 100000LL * e);
}

// A fixed day, so that Expired and Refusals never depend on the clock.
constexpr year_month_day Today{year(2026), month(12), day(17)};

}  // namespace

class TestWeightSet : public QObject {
    Q_OBJECT
private slots:
    void thirdOfMpe_data();
    void thirdOfMpe();
    void fewestPieces_data();
    void fewestPieces();
    void loadNotMade();
    void pastDueDate();
    void fileRoundTrip();
    void badFiles_data();
    void badFiles();
};

void TestWeightSet::thirdOfMpe_data()
{
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("e");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<qint64>("load");
    QTest::addColumn<qint64>("sumUg");    // the pieces' MPEs, from the R 111 table by hand
    QTest::addColumn<qint64>("limitUg");  // a third of the instrument's MPE at the load
    QTest::addColumn<bool>("admitted");
    const int M1 = int(TWeightClass::M1), F2 = int(TWeightClass::F2), F1 = int(TWeightClass::F1);
    // Above 2000 e the MPE is 1.5 e: a third of it is 0.5 e.
    QTest::newRow("M1 e=1 at a third") << M1 << 1 << "10000x1,1x1" << 10000LL << 500000LL << 500000LL << true;
    // One gram more adds 1 000 µg to the sum while the limit stays at 0.5 e. A sum equal to the
    // limit is therefore admitted, and anything above it is refused.
    QTest::newRow("M1 e=1 1 mg over") << M1 << 1 << "10000x1,1x1" << 10001LL << 501000LL << 500000LL << false;
    QTest::newRow("M1 e=1 20 kg over") << M1 << 1 << "20000x1" << 20000LL << 1000000LL << 500000LL << false;
    // At exactly 2000 e the lower band still holds: 2000 g at e = 1 g gives an MPE of 1 e. A third
    // of 1 000 000 µg is kept as 333333, truncated.
    QTest::newRow("M1 e=1 at 1e band") << M1 << 1 << "2000x1" << 2000LL << 100000LL << 333333LL << true;
    QTest::newRow("M1 e=2 at a third") << M1 << 2 << "20000x1,2x1" << 20000LL << 1000000LL << 1000000LL << true;
    QTest::newRow("M1 e=2 1.2 mg over") << M1 << 2 << "20000x1,2x1" << 20002LL << 1001200LL << 1000000LL << false;
    QTest::newRow("M1 e=5 at a third") << M1 << 5 << "50000x1,1x1" << 50000LL << 2500000LL << 2500000LL << true;
    QTest::newRow("M1 e=5 1 mg over") << M1 << 5 << "50000x1,1x1" << 50001LL << 2501000LL << 2500000LL << false;
    // 2500 g at e = 5 g is exactly 500 e, so it takes the 0.5 e band: an MPE of 2.5 g, whose third
    // is truncated to 833333 µg.
    QTest::newRow("M1 e=5 0.5e band") << M1 << 5 << "2000x1,500x1" << 2500LL << 125000LL << 833333LL << true;
    QTest::newRow("M1 e=10 at a third") << M1 << 10 << "50000x2,1x1" << 100000LL << 5000000LL << 5000000LL << true;
    QTest::newRow("M1 e=10 1 mg over") << M1 << 10 << "50000x2,1x1" << 100001LL << 5001000LL << 5000000LL << false;
    QTest::newRow("F2 e=1 50 kg over") << F2 << 1 << "50000x1" << 50000LL << 750000LL << 500000LL << false;
    // 65602 g uses every piece but the 1 g one. 65603 g in the next row adds that piece, whose 300
    // µg carries the sum past the limit.
    QTest::newRow("F2 e=2 at a third") << F2 << 2 << "50000x1,10000x1,5000x1,500x1,100x1,2x1,1x1" << 65602LL
                                       << 1000000LL << 1000000LL << true;
    QTest::newRow("F2 e=2 0.3 mg over") << F2 << 2 << "50000x1,10000x1,5000x1,500x1,100x1,2x1,1x1" << 65603LL
                                        << 1000300LL << 1000000LL << false;
    QTest::newRow("F2 e=5 inside") << F2 << 5 << "20000x1" << 20000LL << 300000LL << 2500000LL << true;
    QTest::newRow("F2 e=10 0.5e band") << F2 << 10 << "5000x1" << 5000LL << 80000LL << 1666666LL << true;
    QTest::newRow("F1 e=1 at a third") << F1 << 1 << "50000x2,1x1" << 100000LL << 500000LL << 500000LL << true;
    QTest::newRow("F1 e=1 0.1 mg over") << F1 << 1 << "50000x2,1x1" << 100001LL << 500100LL << 500000LL << false;
    QTest::newRow("F1 e=2 0.5e band") << F1 << 2 << "1000x1" << 1000LL << 5000LL << 333333LL << true;
    QTest::newRow("F1 e=5 1e band") << F1 << 5 << "10000x1" << 10000LL << 50000LL << 1666666LL << true;
    QTest::newRow("F1 e=10 1e band") << F1 << 10 << "20000x1" << 20000LL << 100000LL << 3333333LL << true;
}

void TestWeightSet::thirdOfMpe()
{
    QFETCH(int, cls);
    QFETCH(int, e);
    QFETCH(QString, pieces);
    QFETCH(qint64, load);
    QFETCH(qint64, sumUg);
    QFETCH(qint64, limitUg);
    QFETCH(bool, admitted);
    const TWeightSet set = Set(TWeightClass(cls), pieces.toStdString());
    // ForLoad composes the load from the set and compares the pieces' summed MPE with a third of
    // the instrument's MPE at that load. bAdmitted holds while the sum does not exceed the limit.
    const TLoadWeights w = set.ForLoad(load, Range(e), TAccuracyClass::III);
    QVERIFY(w.bMade);
    QCOMPARE(w.MpeMicrograms, sumUg);
    QCOMPARE(w.LimitMicrograms, limitUg);
    QCOMPARE(w.bAdmitted, admitted);

    // The plan's zero loads need no pieces and raise nothing. A refused row therefore yields
    // exactly one refusal, and an admitted row yields none.
    const std::vector<TCalibrationMessage> refusals =
        set.Refusals(TTestPlan::FromLoads(Range(e), {0, load, 0}), Range(e), TAccuracyClass::III, Today);
    QCOMPARE(refusals.size(), admitted ? 0u : 1u);
    if (!admitted) {
        // The refusal names the load in grams and ends with how far the sum exceeds the limit.
        const QString text = QString::fromStdString(refusals.front().Text());
        QVERIFY2(text.contains(QStringLiteral("载荷 %1 g").arg(load)), qPrintable(text));
        const QString over = QString::fromStdString(GramsText(sumUg - limitUg));  // mg, as the text has it
        QVERIFY2(text.endsWith(QStringLiteral("超出 %1 mg").arg(over)), qPrintable(text));
    }
}

void TestWeightSet::fewestPieces_data()
{
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<qint64>("load");
    QTest::addColumn<QString>("used");
    // Compose chooses the combination with the fewest pieces. Each expected text lists pieces
    // heaviest first as "mass g x count", joined by " + ".
    QTest::newRow("one piece") << "5000x1,2000x2,1000x1" << 5000LL << "5000 g x 1";
    // 6000 g can be 5000 + 1000 (two pieces) or 2000 x 3 (three pieces); the two-piece answer
    // wins.
    QTest::newRow("two before three") << "5000x1,2000x3,1000x1" << 6000LL << "5000 g x 1 + 1000 g x 1";
    // The heaviest first would leave 1000 g that the set lacks.
    QTest::newRow("not greedy") << "5000x1,2000x3" << 6000LL << "2000 g x 3";
    // The set has only two 1000 g pieces, so 3500 g needs three 500 g pieces, five pieces in all.
    QTest::newRow("counts kept") << "1000x2,500x4" << 3500LL << "1000 g x 2 + 500 g x 3";
    // 10 + 0.5 x 4 uses five pieces. Bringing in the 0.2 g pieces needs all five of them plus two
    // 0.5 g pieces, eight pieces in all.
    QTest::newRow("fractional pieces") << "10x1,0.5x10,0.2x5" << 12LL << "10 g x 1 + 0.5 g x 4";
    // A zero load counts as made with no pieces: Compose gives an engaged, empty result whose text
    // is empty.
    QTest::newRow("zero takes none") << "1000x1" << 0LL << "";
}

void TestWeightSet::fewestPieces()
{
    QFETCH(QString, pieces);
    QFETCH(qint64, load);
    QFETCH(QString, used);
    const auto made = Set(TWeightClass::M1, pieces.toStdString()).Compose(load);
    QVERIFY(made);
    QCOMPARE(QString::fromStdString(PiecesText(*made)), used);
}

void TestWeightSet::loadNotMade()
{
    const TWeightSet set = Set(TWeightClass::M1, "10000x1,5000x1,2000x1");
    // 7500 g would need a 500 g piece, which the set lacks.
    QVERIFY(!set.Compose(7500));
    QVERIFY(!set.Compose(20000));  // more than the set holds
    const TScaleRange range = TScaleRange::Single(5, 15000);
    // 7000 g (5000 + 2000) and 15000 g (10000 + 5000) can be made, and zero needs nothing, so only
    // 7500 g is refused.
    const auto refusals = set.Refusals(TTestPlan::FromLoads(range, {0, 7000, 7500, 15000, 0}), range,
                                       TAccuracyClass::III, Today);
    QCOMPARE(refusals.size(), 1u);
    QCOMPARE(QString::fromStdString(refusals.front().Text()), QStringLiteral("砝码组“WS-01”组不成载荷 7500 g"));
}

void TestWeightSet::pastDueDate()
{
    const TScaleRange range = TScaleRange::Single(5, 15000);
    const TTestPlan plan = TTestPlan::FromLoads(range, {0, 5000, 0});
    const TWeightSet set = Set(TWeightClass::M1, "5000x1", "2026-12-17");
    QVERIFY(!set.Expired(Today));  // the due date itself still counts
    QVERIFY(set.Refusals(plan, range, TAccuracyClass::III, Today).empty());
    // Going through sys_days adds a whole day, rolling over month and year ends.
    const year_month_day tomorrow{sys_days(Today) + days(1)};
    QVERIFY(set.Expired(tomorrow));
    // The single refusal comes from the date alone, since 5000 g is still made from the set's one
    // piece.
    const auto refusals = set.Refusals(plan, range, TAccuracyClass::III, tomorrow);
    QCOMPARE(refusals.size(), 1u);
    QCOMPARE(QString::fromStdString(refusals.front().Text()),
             QStringLiteral("砝码组“WS-01”的检定有效期至 2026-12-17，已过期：不能开始检定"));
}

void TestWeightSet::fileRoundTrip()
{
    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "weights";
    // Spaces around entries and a lightest-first order are both accepted; the reader sorts the
    // pieces heaviest first.
    TWeightSet set = Set(TWeightClass::F2, "0.5x10, 20000x1 ,1000x2");
    // Masses are held in milligrams: 20000 g is 20'000'000.
    QCOMPARE(set.Pieces.front(), (TWeightPiece{20'000'000, 1}));  // heaviest first
    // The weights subfolder is not created here, so Save must create it for List to find WS-01.
    set.Save(folder);
    QCOMPARE(TWeightSet::List(folder), std::vector<std::string>{"WS-01"});
    // Loading gives a set equal to the saved one, and an unknown name throws ECalibrationError.
    QCOMPARE(TWeightSet::Load(folder, "WS-01"), set);
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TWeightSet::Load(folder, "WS-02"));
}

void TestWeightSet::badFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A complete head that lacks only PIECES; each row adds one fault to it.
    const QString head = QStringLiteral("[WEIGHTSET]\nCLASS=M1\nCERTIFICATE=C-1\nDUE=2027-01-31\n");
    QTest::newRow("no pieces") << head << "砝码组“WS-01”缺少 PIECES";
    QTest::newRow("3 g is no R 111 value") << head + "PIECES=3x1" << "砝码组“WS-01”：3 g 不是 OIML R 111 的标称值";
    QTest::newRow("count 0") << head + "PIECES=1x0" << "砝码组“WS-01”：1 g 的块数应在 1 到 1000 之间";
    // 1 and 1.000 are the same mass, so duplicates are found by value, not by text.
    QTest::newRow("twice") << head + "PIECES=1x1,1.000x2" << "砝码组“WS-01”：1 g 列出了两次";
    QTest::newRow("no count") << head + "PIECES=1000" << "砝码组“WS-01”：PIECES=1000 不对";
    // The file holds nothing but the class, yet the error is about CLASS. The class is therefore
    // checked before the missing keys.
    QTest::newRow("class") << "[WEIGHTSET]\nCLASS=M3\n" << "砝码组“WS-01”：CLASS=M3 不对";
    QTest::newRow("30 February") << "[WEIGHTSET]\nCLASS=M1\nCERTIFICATE=C\nDUE=2027-02-30\nPIECES=1x1"
                                 << "砝码组“WS-01”：DUE=2027-02-30 不对";
    // This message, unlike the others, does not name the set.
    QTest::newRow("no certificate") << "[WEIGHTSET]\nCLASS=M1\nCERTIFICATE=\nDUE=2027-02-03\nPIECES=1x1"
                                    << "检定证书编号不能为空";
}

void TestWeightSet::badFiles()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        TWeightSet::FromIniText(text.toStdString(), "WS-01");
        // Reaching this line means the text was read without error, which fails the row.
        QFAIL("read");
    } catch (const ECalibrationError& e) {
        QCOMPARE(QString::fromStdString(e.Message().Text()), message);
    }
}

SCALES_TEST_CLASS("weightset", TestWeightSet);
#include "tst_weightset.moc"
