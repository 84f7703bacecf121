// The trend buffer's statistics and bounds, and the plot's columns. The
// library has no Qt; Qt Test only drives it.
#include "TestRunner.h"
#include "TrendBuffer.h"
#include "TrendPlot.h"

#include <QtTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace scales;
using namespace std::chrono;

namespace {

const TTrendTime T0 = TTrendTime(seconds(1700000000));

TReading Reading(char16_t status, std::int32_t weight)
{
    return {status, weight, status == u'S'};
}

}  // namespace

class TestTrend : public QObject {
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void spanAndRate();
    void stableFor_data();
    void stableFor();
    void stableRestartsOnMove_data();
    void stableRestartsOnMove();
    void gapNotJoined();
    void bounded();
    void clockSetBack();
    void sparseReadingsAllPlotted();
    void denseReadingsBoundedByColumns();
    void keptColumnsMatchFreshOnes_data();
    void keptColumnsMatchFreshOnes();
};

// Expected values worked out by hand (exact fractions), not by the code's method.
void TestTrend::statistics_data()
{
    QTest::addColumn<QList<int>>("pattern");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<double>("division");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("stdDev");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<double>("divisions");  // NaN: none shown

    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("one reading") << QList<int>{1500} << 1 << 10.0 << 1 << 1500.0 << 0.0 << 1500 << 1500 << 0.0;
    QTest::newRow("settling, division 2")
        << QList<int>{1480, 1495, 1502, 1499, 1500, 1501} << 1 << 2.0 << 6 << 1496.1666666666667
        << 8.280499179799891 << 1480 << 1502 << 11.0;
    QTest::newRow("negative, division 5")
        << QList<int>{-150, -148, -152, -150} << 1 << 5.0 << 4 << -150.0 << 1.632993161855452 << -152 << -148 << 0.8;
    QTest::newRow("no division value") << QList<int>{10, 20} << 1 << 0.0 << 2 << 15.0 << 7.0710678118654755 << 10
                                       << 20 << none;
    // Far from zero with a spread of one: the sum of squares in doubles
    // cancels to 0 here; across many blocks of the buffer.
    QTest::newRow("large offset, spread of one, division 1")
        << QList<int>{1666665, 1666664} << 100000 << 1.0 << 200000 << 1666664.5 << 0.5000012500046875 << 1666664
        << 1666665 << 1.0;
}

void TestTrend::statistics()
{
    QFETCH(QList<int>, pattern);
    QFETCH(int, repeat);
    QFETCH(double, division);

    TTrendBuffer buffer;
    TTrendTime t = T0;
    for (int r = 0; r < repeat; ++r)
        for (int w : pattern) {
            buffer.Append(Reading(u'U', w), t);
            t += milliseconds(1);
        }
    const TTrendStats s = buffer.Statistics(T0, t, division);

    QTEST(int(s.Count), "count");
    QFETCH(double, mean);
    QFETCH(double, stdDev);
    QVERIFY2(std::abs(s.Mean - mean) <= 1e-9 * std::max(1.0, std::abs(mean)), qPrintable(QString::number(s.Mean, 'g', 17)));
    QVERIFY2(std::abs(s.StdDev - stdDev) <= 1e-9, qPrintable(QString::number(s.StdDev, 'g', 17)));
    QTEST(int(s.Min), "min");
    QTEST(int(s.Max), "max");
    QFETCH(int, min);
    QFETCH(int, max);
    QCOMPARE(s.PeakToPeak, std::int64_t(max) - min);
    QFETCH(double, divisions);
    QCOMPARE(s.PeakToPeakDivisions.has_value(), !std::isnan(divisions));
    if (s.PeakToPeakDivisions)
        QCOMPARE(*s.PeakToPeakDivisions, divisions);
}

// The span's readings, both ends included; the rate over the part of the
// span the readings cover.
void TestTrend::spanAndRate()
{
    TTrendBuffer buffer;
    for (int i = 0; i < 30; ++i)
        buffer.Append(Reading(u'S', i), T0 + seconds(i));
    const TTrendTime now = T0 + seconds(29);

    const TTrendStats last10 = buffer.Statistics(now - seconds(10), now);
    QCOMPARE(int(last10.Count), 11);
    QCOMPARE(last10.Min, 19);
    QCOMPARE(last10.Max, 29);
    QCOMPARE(last10.Mean, 24.0);
    QCOMPARE(last10.ReadingsPerSecond, 1.1);

    // The buffer began 29 s ago: a 60 s span is covered for 29 s only.
    const TTrendStats last60 = buffer.Statistics(now - seconds(60), now);
    QCOMPARE(int(last60.Count), 30);
    QCOMPARE(last60.ReadingsPerSecond, 30.0 / 29.0);

    // Nothing received in the span.
    const TTrendStats later = buffer.Statistics(now + seconds(100), now + seconds(110));
    QCOMPARE(int(later.Count), 0);
    QCOMPARE(later.ReadingsPerSecond, 0.0);
}

void TestTrend::stableFor_data()
{
    QTest::addColumn<QString>("statuses");  // one a second
    QTest::addColumn<int>("stableMs");      // -1: not stable

    QTest::newRow("stable throughout") << "SSS" << 2000;
    QTest::newRow("settled") << "UUSS" << 1000;
    QTest::newRow("just stable") << "SUS" << 0;
    QTest::newRow("unstable last") << "SSU" << -1;
    QTest::newRow("over range last") << "SSO" << -1;
}

void TestTrend::stableFor()
{
    QFETCH(QString, statuses);
    TTrendBuffer buffer;
    for (int i = 0; i < statuses.size(); ++i)
        buffer.Append(Reading(statuses[i].unicode(), 100), T0 + seconds(i));
    const TTrendStats s = buffer.Statistics(T0, T0 + seconds(statuses.size()));
    QFETCH(int, stableMs);
    QCOMPARE(s.StableFor.has_value(), stableMs >= 0);
    if (s.StableFor)
        QCOMPARE(duration_cast<milliseconds>(*s.StableFor).count(), stableMs);
}

// A move of more than one division starts the stable run again, though
// every reading says "S"; a move within it does not.
void TestTrend::stableRestartsOnMove_data()
{
    QTest::addColumn<QList<int>>("weights");  // one a second, all stable
    QTest::addColumn<double>("step");         // 0: none set
    QTest::addColumn<int>("stableMs");
    QTest::newRow("4 kg jump, division 10") << QList<int>{0, 2, 4000, 4003, 4005} << 10.0 << 2000;
    QTest::newRow("drift within a division") << QList<int>{0, 5, 10, 8, 9} << 10.0 << 4000;
    QTest::newRow("just over a division") << QList<int>{0, 0, 11, 11} << 10.0 << 1000;
    QTest::newRow("no division: the status alone") << QList<int>{0, 2, 4000, 4003, 4005} << 0.0 << 4000;
}

void TestTrend::stableRestartsOnMove()
{
    QFETCH(QList<int>, weights);
    QFETCH(double, step);
    QFETCH(int, stableMs);
    TTrendBuffer buffer;
    if (step > 0)
        buffer.SetStableStep(step);
    for (int i = 0; i < weights.size(); ++i)
        buffer.Append(Reading(u'S', weights[i]), T0 + seconds(i));
    const TTrendStats s = buffer.Statistics(T0, T0 + seconds(weights.size()));
    QVERIFY(s.StableFor);
    QCOMPARE(duration_cast<milliseconds>(*s.StableFor).count(), stableMs);
}

// A lost line leaves a gap: nothing joins the readings across it, and the
// stable run starts again after it.
void TestTrend::gapNotJoined()
{
    TTrendBuffer buffer;
    buffer.Append(Reading(u'S', 100), T0);
    buffer.Append(Reading(u'S', 101), T0 + seconds(1));
    buffer.Break();
    buffer.Append(Reading(u'S', 500), T0 + seconds(5));
    buffer.Append(Reading(u'S', 501), T0 + seconds(6));
    TTrendEnvelope envelope;
    TTrendPlot plot;
    envelope.Build(buffer, T0 + seconds(6), seconds(60), 600, plot);
    QCOMPARE(int(plot.Line.size()), 5);
    QCOMPARE(plot.Line[1].Y, 101.0);
    QVERIFY(std::isnan(plot.Line[2].X) && std::isnan(plot.Line[2].Y));
    QCOMPARE(plot.Line[3].Y, 500.0);
    const TTrendStats s = buffer.Statistics(T0, T0 + seconds(6));
    QCOMPARE(int(s.Count), 4);
    QCOMPARE(duration_cast<milliseconds>(*s.StableFor).count(), 1000);

    // A break before anything is held is no gap.
    TTrendBuffer fresh;
    fresh.Break();
    fresh.Append(Reading(u'S', 1), T0);
    QVERIFY(!fresh[0].bAfterGap);
}

// Only the longest span before the newest reading is kept, and never more
// than the capacity; the statistics follow what is held.
void TestTrend::bounded()
{
    TTrendBuffer buffer;
    for (int i = 0; i <= 11 * 60 * 10; ++i)
        buffer.Append(Reading(u'S', i), T0 + milliseconds(100 * i));
    QCOMPARE(int(buffer.Size()), 10 * 60 * 10 + 1);
    QCOMPARE(buffer[0].Time, buffer[buffer.Size() - 1].Time - TTrendBuffer::LongestSpan);

    TTrendBuffer small(3000);
    for (int i = 0; i < 10000; ++i)
        small.Append(Reading(u'S', i), T0 + milliseconds(i));
    QCOMPARE(int(small.Size()), 3000);
    const TTrendStats s = small.Statistics(T0, T0 + seconds(10));
    QCOMPARE(int(s.Count), 3000);
    QCOMPARE(s.Min, 7000);
    QCOMPARE(s.Mean, 8499.5);
}

// A receive time a little behind the newest is taken as the newest; a clock
// set back further starts the buffer afresh.
void TestTrend::clockSetBack()
{
    TTrendBuffer buffer;
    buffer.Append(Reading(u'S', 1), T0);
    buffer.Append(Reading(u'S', 2), T0 - milliseconds(300));
    QCOMPARE(int(buffer.Size()), 2);
    QCOMPARE(buffer[1].Time, T0);
    const std::uint64_t generation = buffer.Generation();

    buffer.Append(Reading(u'S', 3), T0 - hours(1));
    QCOMPARE(int(buffer.Size()), 1);
    QCOMPARE(buffer[0].Reading.Weight, 3);
    QVERIFY(buffer.Generation() != generation);
}

// Sparse readings are plotted one for one: each in its status's marks and
// on the line, at its time relative to the present.
void TestTrend::sparseReadingsAllPlotted()
{
    const char16_t statuses[] = u"SUOICDX";
    TTrendBuffer buffer;
    for (int i = 0; i < 100; ++i)
        buffer.Append(Reading(statuses[i % 7], 1000 + i), T0 + milliseconds(250 * i));
    const TTrendTime now = T0 + milliseconds(250 * 99);

    TTrendEnvelope envelope;
    TTrendPlot plot;
    envelope.Build(buffer, now, seconds(10), 300, plot);

    std::vector<double> line;
    for (const TPlotPoint& p : plot.Line)
        line.push_back(p.Y);
    std::vector<double> expected;
    for (int i = 59; i < 100; ++i)  // 10 s back: the reading of 14.75 s on
        expected.push_back(1000 + i);
    QCOMPARE(line, expected);
    for (int c = 0; c < StatusClassCount; ++c) {
        std::vector<TPlotPoint> want;
        for (int i = 59; i < 100; ++i)
            if (StatusClassOf(statuses[i % 7]) == c)
                want.push_back({-0.25 * (99 - i), 1000.0 + i});
        QCOMPARE(int(plot.Marks[c].size()), int(want.size()));
        for (std::size_t k = 0; k < want.size(); ++k) {
            QCOMPARE(plot.Marks[c][k].X, want[k].X);
            QCOMPARE(plot.Marks[c][k].Y, want[k].Y);
        }
    }
}

// At any rate the plot holds at most two points a column per class and on
// the line, and keeps each column's extremes.
void TestTrend::denseReadingsBoundedByColumns()
{
    TTrendBuffer buffer;
    for (int i = 0; i < 100000; ++i)
        buffer.Append(Reading(i % 3 ? u'S' : u'U', (i * 7919) % 1000 + (i == 54321 ? 5000 : 0)),
                      T0 + microseconds(100 * i));
    const TTrendTime now = T0 + seconds(10);
    TTrendEnvelope envelope;
    TTrendPlot plot;
    const int columns = 200;
    envelope.Build(buffer, now, seconds(10), columns, plot);

    QVERIFY(plot.Line.size() <= std::size_t(2 * (columns + 2)));
    QVERIFY(plot.Marks[scStable].size() <= std::size_t(2 * (columns + 2)));
    QVERIFY(plot.Marks[scUnstable].size() <= std::size_t(2 * (columns + 2)));
    double top = 0;
    for (const TPlotPoint& p : plot.Line)
        top = std::max(top, p.Y);
    QCOMPARE(top, 5000.0 + (54321 * 7919) % 1000);
}

// Columns kept from earlier frames give the same plot as building each
// frame afresh, while readings stream in and old ones are dropped.
void TestTrend::keptColumnsMatchFreshOnes_data()
{
    QTest::addColumn<int>("spanSeconds");
    QTest::addColumn<int>("capacity");
    QTest::newRow("10 s") << 10 << int(TTrendBuffer::DefaultCapacity);
    QTest::newRow("10 min, dropped by age") << 600 << int(TTrendBuffer::DefaultCapacity);
    QTest::newRow("10 min, dropped by capacity") << 600 << 20000;
}

void TestTrend::keptColumnsMatchFreshOnes()
{
    QFETCH(int, spanSeconds);
    QFETCH(int, capacity);
    TTrendBuffer buffer{std::size_t(capacity)};
    TTrendEnvelope kept;
    TTrendPlot keptPlot;
    TTrendPlot freshPlot;
    const seconds span(spanSeconds);
    // Chunks of 37 readings every 350 ms, as a busy line delivers them,
    // sharing their chunk's time; frames every 50 ms.
    TTrendTime t = T0;
    int n = 0;
    for (int frame = 0; frame < 16000; ++frame) {
        if (frame % 7 == 0)
            for (int k = 0; k < 37; ++k, ++n)
                buffer.Append(Reading(n % 5 ? u'S' : u'U', (n * 31) % 211), t);
        if (frame % 97 == 0 || frame > 15990) {
            kept.Build(buffer, t, span, 150, keptPlot);
            TTrendEnvelope fresh;
            fresh.Build(buffer, t, span, 150, freshPlot);
            QCOMPARE(int(keptPlot.Line.size()), int(freshPlot.Line.size()));
            for (std::size_t i = 0; i < freshPlot.Line.size(); ++i) {
                QCOMPARE(keptPlot.Line[i].X, freshPlot.Line[i].X);
                QCOMPARE(keptPlot.Line[i].Y, freshPlot.Line[i].Y);
            }
            for (int c = 0; c < StatusClassCount; ++c)
                QCOMPARE(int(keptPlot.Marks[c].size()), int(freshPlot.Marks[c].size()));
        } else if (frame % 3 == 0) {
            kept.Build(buffer, t, span, 150, keptPlot);
        }
        t += milliseconds(50);
    }
}

SCALES_TEST_CLASS("trend", TestTrend);

#include "tst_trend.moc"
