// The stability judge on a synthetic clock: when a reading may be taken.
#include "StabilityJudge.h"
#include "TestRunner.h"

#include <QtTest>

using namespace scales;
using namespace std::chrono;

namespace {

// A fixed starting instant for every synthetic timestamp, so each reading's time is exactly T0
// plus its index times the period and the expected indices below can be counted by hand.
const TCalTime T0 = TCalTime(seconds(1700000000));

}  // namespace

class TestStability : public QObject {
    Q_OBJECT

private slots:
    void firstStable_data();
    void firstStable();
    void progress();
    void clockSetBack();
    void waitReason_data();
    void waitReason();
    void settledValue_data();
    void settledValue();
};

void TestStability::firstStable_data()
{
    // Readings every periodMs; weights repeat their pattern, statuses are
    // one letter a reading (the last letter repeats). The index of the
    // first reading after which one may be taken, -1 for none.
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<int>("first");

    // With 100 ms between readings, reading 20 falls at 2000 ms, the first moment the run spans
    // the full 2.0 s window; 1000 g and 1005 g are exactly 1 e apart, which still counts as
    // steady.
    QTest::newRow("steady S within 1 e: after 2.0 s") << 5 << 100 << 40 << QList<int>{1000, 1005} << "S" << 20;
    QTest::newRow("steady S, one value") << 1 << 100 << 40 << QList<int>{0} << "S" << 20;
    // 1006 - 1000 = 6 g against e = 5 g is 1.2 e, so no window of readings ever qualifies; the
    // next row gives 11 g against e = 10 g.
    QTest::newRow("noise of 1.2 e: never") << 5 << 100 << 100 << QList<int>{1000, 1006} << "S" << -1;
    QTest::newRow("noise of 1 e + 1 g: never") << 10 << 100 << 100 << QList<int>{0, 11, 5} << "S" << -1;
    // Fifteen S readings (0 to 1.4 s), U at index 15, then S repeats from index 16; the run
    // restarts at 1.6 s and fills 2.0 s at 3.6 s, index 36.
    QTest::newRow("a U in the window restarts")
        << 5 << 100 << 60 << QList<int>{1000} << "SSSSSSSSSSSSSSSUS" << 36;  // U at 1.5 s, S from 1.6 s
    // U at index 19 is the last reading before the window would fill; S from index 20 gives a run
    // full at 4.0 s, index 40.
    QTest::newRow("U just before the window is full")
        << 5 << 100 << 60 << QList<int>{1000} << "SSSSSSSSSSSSSSSSSSSUS" << 40;
    QTest::newRow("O is not stable") << 5 << 100 << 60 << QList<int>{1000} << "O" << -1;
    QTest::newRow("C is not stable") << 5 << 100 << 60 << QList<int>{1000} << "C" << -1;
    // At 600 ms spacing any 2.0 s span holds at most 4 readings (for instance 600, 1200, 1800 and
    // 2400 ms), and the judge wants 5, so even 30 readings never qualify.
    QTest::newRow("too few readings: 4 in 2.0 s waits") << 5 << 600 << 30 << QList<int>{1000} << "S" << -1;
    // At 500 ms spacing, index 4 lands at 2000 ms and the readings at 0, 500, 1000, 1500 and 2000
    // ms make 5, so both ends of the window count.
    QTest::newRow("five in 2.0 s are enough") << 5 << 500 << 30 << QList<int>{1000} << "S" << 4;
    // e = 5 g: the jump from 1000 g to 1010 g at index 10 (1.0 s) is 2 e, so the run restarts
    // there and fills 2.0 s at index 30. The 40-entry list repeats from index 40, but by then the
    // first stable index has already been recorded.
    QTest::newRow("a step of 2 e restarts")
        << 5 << 100 << 60 << QList<int>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                         1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010,
                                         1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010,
                                         1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010, 1010}
        << "S" << 30;
}

void TestStability::firstStable()
{
    QFETCH(int, e);
    QFETCH(int, periodMs);
    QFETCH(int, count);
    QFETCH(QList<int>, weights);
    QFETCH(QString, statuses);
    QFETCH(int, first);

    TStabilityJudge judge(e);
    int seen = -1;
    for (int i = 0; i < count; ++i) {
        // The index is clamped to the last character, so a one-letter string serves every reading
        // and longer strings repeat their final letter.
        const char16_t status = statuses[std::min<qsizetype>(i, statuses.size() - 1)].unicode();
        // Weights cycle through the list by index modulo its size; only an S status sets the third
        // field.
        judge.Feed({status, weights[i % weights.size()], status == u'S'}, T0 + milliseconds(i * periodMs));
        // Only the first index at which the judge reports stable is kept; later changes back and
        // forth are ignored.
        if (judge.Stable() && seen < 0)
            seen = i;
    }
    QCOMPARE(seen, first);
}

void TestStability::progress()
{
    // 10 readings a second of 2000 g and 2002 g, e = 2.
    TStabilityJudge judge(2);
    // Readings 0 to 15 fall at 0 to 1500 ms and alternate 2000 g and 2002 g, 2 g = 1 e apart, so
    // the run spans 1500 ms: short of the 2000 ms window. The spread is 1 e (1000 milli-e) over 16
    // readings.
    for (int i = 0; i <= 15; ++i)
        judge.Feed({u'S', 2000 + 2 * (i % 2), true}, T0 + milliseconds(100 * i));
    TStabilityProgress p = judge.Progress();
    QVERIFY(!p.bStable);
    QCOMPARE(p.StableFor, milliseconds(1500));
    QCOMPARE(p.Window, milliseconds(2000));
    QCOMPARE(p.SpreadMilliE, 1000);
    QCOMPARE(p.Count, std::size_t(16));

    // Readings 16 to 40 run to 4000 ms at 2000 g. The window then holds the 21 readings from 2000
    // ms to 4000 ms inclusive, all at 2000 g, while the run still reaches back to 0 ms because
    // every reading stays within 1 e.
    for (int i = 16; i <= 40; ++i)
        judge.Feed({u'S', 2000, true}, T0 + milliseconds(100 * i));
    p = judge.Progress();
    QVERIFY(p.bStable);
    QCOMPARE(p.StableFor, milliseconds(4000));  // the run goes back to the first reading
    QCOMPARE(p.SpreadMilliE, 0);                // only 2000 g in the last 2.0 s
    QCOMPARE(p.Count, std::size_t(21));

    judge.Feed({u'S', 2001, true}, T0 + milliseconds(4100));  // half an e: still within
    QVERIFY(judge.Stable());
    QCOMPARE(judge.Progress().SpreadMilliE, 500);
    // The spread is measured from the run's own readings: 2003 g is 3 g (1.5 e) from 2000 g but
    // only 2 g (1 e) from 2001 g. The run therefore begins at the 4100 ms reading and spans 100
    // ms.
    judge.Feed({u'S', 2003, true}, T0 + milliseconds(4200));  // 1.5 e from 2000: the run starts at 2001
    QVERIFY(!judge.Stable());
    QCOMPARE(judge.Progress().StableFor, milliseconds(100));

    // A non-S reading clears the run and the window count, yet Latest still returns that reading
    // itself.
    judge.Feed({u'U', 2003, false}, T0 + milliseconds(4300));
    QCOMPARE(judge.Progress().StableFor, milliseconds(0));
    QCOMPARE(judge.Progress().Count, std::size_t(0));
    QCOMPARE(judge.Latest()->Status, u'U');
}

void TestStability::clockSetBack()
{
    TStabilityJudge judge(1);
    // 31 readings from 0 to 3000 ms at a constant 10 g, enough for a full 2.0 s run.
    for (int i = 0; i <= 30; ++i)
        judge.Feed({u'S', 10, true}, T0 + milliseconds(100 * i));
    QVERIFY(judge.Stable());
    // A reading stamped before the last: the run starts again from it.
    judge.Feed({u'S', 10, true}, T0 + milliseconds(500));
    QVERIFY(!judge.Stable());
    QCOMPARE(judge.Progress().StableFor, milliseconds(0));
    // The run now starts at the back-dated 500 ms reading; readings at 600 to 2500 ms bring it to
    // exactly 2.0 s again.
    for (int i = 6; i <= 25; ++i)
        judge.Feed({u'S', 10, true}, T0 + milliseconds(100 * i));
    QVERIFY(judge.Stable());
}

void TestStability::waitReason_data()
{
    // Readings every periodMs from T0 as in firstStable; the judge's reason
    // after the last one and its text.
    QTest::addColumn<int>("e");
    // The window length passed to the judge's constructor; judges built with e alone use 2000 ms,
    // as progress checks.
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("text");

    // The enumerators are stored as int because the data column is declared int.
    const int none = int(TStabilityWait::None), noReading = int(TStabilityWait::NoReading),
              notS = int(TStabilityWait::NotStable), settling = int(TStabilityWait::Settling),
              spread = int(TStabilityWait::Spread), few = int(TStabilityWait::TooFew);
    // With a count of 0 nothing is fed, so the judge has no reading at all.
    QTest::newRow("nothing yet") << 5 << 2000 << 100 << 0 << QList<int>{0} << "S" << noReading << "等待读数";
    QTest::newRow("O") << 5 << 2000 << 100 << 10 << QList<int>{32140} << "O" << notS
                       << "等待稳定：模块状态为“O”，不是“S”";
    // A status byte that is not a printable letter is shown in hexadecimal in the message instead
    // of as a character.
    QTest::newRow("a status byte that is no letter") << 5 << 2000 << 100 << 3 << QList<int>{0} << "\x01" << notS
                                                     << "等待稳定：模块状态为“0x01”，不是“S”";
    // Ten readings at 0 to 900 ms: a steady run of 900 ms out of the 2000 ms needed.
    QTest::newRow("S for 0.9 s") << 5 << 2000 << 100 << 10 << QList<int>{1000} << "S" << settling
                                 << "等待稳定：已稳定 900 ms，需要 2000 ms";
    // 1015 - 1000 = 15 g against e = 5 g is 3 e; the next row's 15 g against e = 10 g gives a
    // fractional 1.5 e, printed with its decimal.
    QTest::newRow("noise of 3 e") << 5 << 2000 << 100 << 40 << QList<int>{1000, 1015} << "S" << spread
                                  << "等待稳定：2000 ms 内读数相差 3 e，应不超过 1 e";
    QTest::newRow("noise of 1.5 e") << 10 << 2000 << 100 << 40 << QList<int>{0, 15} << "S" << spread
                                    << "等待稳定：2000 ms 内读数相差 1.5 e，应不超过 1 e";
    QTest::newRow("1 e apart is steady") << 5 << 2000 << 100 << 40 << QList<int>{1000, 1005} << "S" << none << "";
    // Only 4 readings fit in 2000 ms at 600 ms spacing. The suggested window is 3000 ms, five
    // times that spacing; likewise 300 ms for 60 ms spacing in the next row.
    QTest::newRow("600 ms apart: 4 in 2.0 s")
        << 5 << 2000 << 600 << 30 << QList<int>{1000} << "S" << few
        << "等待稳定：2000 ms 内只有 4 个读数，至少要 5 个；按现在的读数速率，稳定时间至少要设为 3000 ms";
    QTest::newRow("200 ms window, 60 ms apart")
        << 5 << 200 << 60 << 30 << QList<int>{1000} << "S" << few
        << "等待稳定：200 ms 内只有 4 个读数，至少要 5 个；按现在的读数速率，稳定时间至少要设为 300 ms";
    // At 50 ms spacing the 200 ms window holds readings at 0, 50, 100, 150 and 200 ms, exactly the
    // 5 required.
    QTest::newRow("200 ms window, 50 ms apart: enough") << 5 << 200 << 50 << 30 << QList<int>{1000} << "S" << none << "";
}

void TestStability::waitReason()
{
    QFETCH(int, e);
    QFETCH(int, windowMs);
    QFETCH(int, periodMs);
    QFETCH(int, count);
    QFETCH(QList<int>, weights);
    QFETCH(QString, statuses);
    QFETCH(int, wait);
    QFETCH(QString, text);

    TStabilityJudge judge(e, milliseconds(windowMs));
    for (int i = 0; i < count; ++i) {
        const char16_t status = statuses[std::min<qsizetype>(i, statuses.size() - 1)].unicode();
        judge.Feed({status, weights[i % weights.size()], status == u'S'}, T0 + milliseconds(i * periodMs));
    }
    QCOMPARE(int(judge.Progress().Wait), wait);
    // Stable must agree with the reason: it is true exactly when the wait kind is None.
    QCOMPARE(judge.Stable(), wait == int(TStabilityWait::None));
    const auto reason = judge.WaitReason();
    // No reason maps to an empty QString, which the data rows give as "".
    QCOMPARE(reason ? QString::fromStdString(reason->Text()) : QString(), text);
}

void TestStability::settledValue_data()
{
    // The readings of one window, fed periodMs apart; the settled value,
    // -1 for none.
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("settled");
    QList<int> zeros(20, 0);
    // 21 readings at 100 ms spacing cover 0 to 2000 ms, one full window.
    QTest::newRow("one value") << 100 << QList<int>(21, 1000) << 1000;
    // e = 5 g, so a final 5 g is within 1 e and the judge stays stable, but the value that appears
    // most often, 0 g, is reported.
    QTest::newRow("a stray last reading does not decide") << 100 << (zeros + QList<int>{5}) << 0;
    QTest::newRow("a stray first reading neither") << 100 << (QList<int>{-5} + zeros) << 0;
    // Three readings of 0 g against eighteen of 5 g: the more frequent value wins.
    QTest::newRow("most readings decide") << 100 << (QList<int>{0, 0, 0} + QList<int>(18, 5)) << 5;
    // At 400 ms spacing, six readings span exactly 2.0 s with three of each value; the value of
    // the latest reading breaks the tie.
    QTest::newRow("a tie goes to the later reading") << 400 << QList<int>{0, 5, 0, 5, 0, 5} << 5;
    QTest::newRow("a tie the other way") << 400 << QList<int>{5, 0, 5, 0, 5, 0} << 0;
    // Eleven readings span only 1.0 s, so there is no settled value and value_or supplies -1.
    QTest::newRow("not stable yet") << 100 << QList<int>(11, 1000) << -1;
}

void TestStability::settledValue()
{
    QFETCH(int, periodMs);
    QFETCH(QList<int>, weights);
    QFETCH(int, settled);
    TStabilityJudge judge(5);
    for (int i = 0; i < weights.size(); ++i)
        judge.Feed({u'S', weights[i], true}, T0 + milliseconds(i * periodMs));
    QCOMPARE(judge.Settled().value_or(-1), settled);
    QCOMPARE(judge.Stable(), settled != -1);
}

SCALES_TEST_CLASS("stability", TestStability);

#include "tst_stability.moc"
