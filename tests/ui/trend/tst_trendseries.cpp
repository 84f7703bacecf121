// The trend's series through the main window: fed from the moment a port
// opens, started afresh at each opening, counted in the division value the
// module acknowledged; and the fixed range that refuses a reversed one.
#include "AnsweringModule.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "TrendHost.h"
#include "UniTrend.h"
#include "WeightRecord.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

using namespace scales;

class TestTrendSeries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filledBeforeFirstOpening();
    void newSeriesAtOpen();
    void acknowledgedDivision();
    void reversedFixedRangeRefused_data();
    void reversedFixedRangeRefused();

private:
    TfrmMain* Open();
    void TogglePort() { F->Button("btnStartCom")->click(); }
    // Sends the records and waits until all have been decoded.
    bool Stream(const QList<std::pair<char, int>>& records);
    TfrmTrend* Trend();

    std::unique_ptr<TAnsweringModule> FModule;
    std::unique_ptr<TWindowFixture> F;
    int FArrived = 0;
    std::uint64_t FCounter = 0;
};

void TestTrendSeries::init()
{
    FModule = std::make_unique<TAnsweringModule>();
    QVERIFY(FModule->IsValid());
    F = std::make_unique<TWindowFixture>();
    FArrived = 0;
}

void TestTrendSeries::cleanup()
{
    if (CommThread && FCounter)
        CommThread->RemoveReadingListener(FCounter);
    FCounter = 0;
    F.reset();
    FModule.reset();
}

TfrmMain* TestTrendSeries::Open()
{
    TfrmMain* w = F->Create();
    w->show();
    F->Combo("ComboPort")->setEditText(FModule->Path());
    TogglePort();
    FCounter = CommThread->AddReadingListener([this](const TReading&, auto) { ++FArrived; });
    Idle(20);  // the idle-time update enables the commands
    return w->ComOpened() ? w : nullptr;
}

bool TestTrendSeries::Stream(const QList<std::pair<char, int>>& records)
{
    const int target = FArrived + int(records.size());
    for (const auto& [status, weight] : records)
        FModule->Send(WeightRecord(status, weight));
    return IdleUntil([&] { return FArrived >= target; });
}

TfrmTrend* TestTrendSeries::Trend()
{
    F->Button("btnTrend")->click();
    TfrmTrend* trend = F->Window->Trend().Window();
    if (trend)
        trend->Redraw();
    return trend;
}

// Readings from the port's opening on are there at the first opening of the window.
void TestTrendSeries::filledBeforeFirstOpening()
{
    QVERIFY(Open());
    QVERIFY(Stream({{'S', 100}, {'S', 120}, {'U', 90}}));
    QCOMPARE(F->Window->Trend().Window(), nullptr);
    TfrmTrend* trend = Trend();
    QVERIFY(trend);
    QCOMPARE(int(trend->Stats().Count), 3);
    QCOMPARE(trend->Stats().Min, 90);
    QCOMPARE(trend->Stats().Max, 120);
}

// Closing and opening the port (another module, maybe) starts afresh, with
// the window open or not yet made.
void TestTrendSeries::newSeriesAtOpen()
{
    QVERIFY(Open());
    QVERIFY(Stream({{'S', 100}, {'S', 5000}}));
    TogglePort();
    TogglePort();
    QVERIFY(Stream({{'S', 200}}));
    TfrmTrend* trend = Trend();
    QCOMPARE(int(trend->Stats().Count), 1);
    QCOMPARE(trend->Stats().Min, 200);

    QVERIFY(Stream({{'S', 210}}));
    TogglePort();
    TogglePort();
    trend->Redraw();
    QCOMPARE(int(trend->Stats().Count), 0);
    QVERIFY(trend->LinePoints().isEmpty());
    QVERIFY(Stream({{'S', 300}, {'S', 305}}));
    trend->Redraw();
    QCOMPARE(int(trend->Stats().Count), 2);
    QCOMPARE(trend->Stats().PeakToPeak, std::int64_t(5));
}

// Division 5 acknowledged, the box back at 10: 390 g are 78 divisions; a
// new opening forgets the module's value and the box counts again.
void TestTrendSeries::acknowledgedDivision()
{
    QVERIFY(Open());
    F->Combo("cbbEvalue")->setEditText("5");
    F->Button("btnEvalue")->click();
    F->Combo("cbbEvalue")->setEditText("10");
    QVERIFY(Stream({{'S', 1000}, {'S', 1390}}));
    TfrmTrend* trend = Trend();
    QVERIFY(trend->Stats().PeakToPeakDivisions);
    QCOMPARE(*trend->Stats().PeakToPeakDivisions, 78.0);
    auto* value = trend->findChild<QLabel*>("lblPeakToPeakDiv");
    QCOMPARE(value->toolTip(), QStringLiteral("按模块已确认的分度值 5"));

    TogglePort();
    TogglePort();
    QVERIFY(Stream({{'S', 1000}, {'S', 1390}}));
    trend->Redraw();
    QCOMPARE(*trend->Stats().PeakToPeakDivisions, 39.0);
    QCOMPARE(value->toolTip(), QStringLiteral("按分度值输入框的 10"));
}

void TestTrendSeries::reversedFixedRangeRefused_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("refused");
    QTest::newRow("lower above upper") << 5000 << 1000 << true;
    QTest::newRow("equal bounds") << 1000 << 1000 << true;
    QTest::newRow("in order") << 500 << 2000 << false;
}

void TestTrendSeries::reversedFixedRangeRefused()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, refused);
    TTrendEnv env;
    auto dialogs = std::make_unique<TRecordingDialogs>();
    TRecordingDialogs* boxes = dialogs.get();
    env.Dialogs = std::move(dialogs);
    TfrmTrend trend(std::move(env));
    auto* fixed = trend.findChild<QCheckBox*>("chkFixedRange");
    auto* lowBox = trend.findChild<QSpinBox*>("edtLow");
    auto* highBox = trend.findChild<QSpinBox*>("edtHigh");
    fixed->setChecked(true);
    lowBox->setValue(0);
    highBox->setValue(1000);
    QVERIFY(boxes->Messages.isEmpty());

    // As typed: the upper bound first when it grows, the lower one first otherwise.
    if (high > highBox->value()) {
        highBox->setValue(high);
        lowBox->setValue(low);
    } else {
        lowBox->setValue(low);
        highBox->setValue(high);
    }
    if (refused) {
        QCOMPARE(boxes->Messages, QStringList{QStringLiteral("固定范围的下限必须小于上限。")});
        QCOMPARE(lowBox->value(), 0);
        QCOMPARE(highBox->value(), 1000);
    } else {
        QVERIFY(boxes->Messages.isEmpty());
        QCOMPARE(lowBox->value(), low);
        QCOMPARE(highBox->value(), high);
    }
}

SCALES_TEST_CLASS("trendseries", TestTrendSeries);

#include "tst_trendseries.moc"
