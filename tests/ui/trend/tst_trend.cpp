// The trend window and its recording: CSV lines, reading back a recording,
// write failures, and the plot's content for its span (offscreen).
#include "AnsweringModule.h"
#include "Child.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "TestRunner.h"
#include "TrendHost.h"
#include "TrendRecorder.h"
#include "UniTrend.h"
#include "WeightRecord.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

using namespace scales;
using namespace std::chrono;

namespace {

// Builds a trend time from milliseconds since the epoch plus microseconds, so rows can check that
// parts below a millisecond are cut.
TTrendTime At(std::int64_t msSinceEpoch, int extraUs = 0)
{
    return TTrendTime(milliseconds(msSinceEpoch) + microseconds(extraUs));
}

// The stable flag is set only for status 'S', which the CSV's last column then shows as 1.
TReading Reading(char16_t status, std::int32_t weight)
{
    return {status, weight, status == u'S'};
}

// Central European time, with its change to summer time, whatever the machine's zone.
constexpr const char* TestZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// A trend window on a clock the test sets, with boxes that are noted and a
// save dialog that answers Dialogs->SavePath.
struct TTrendFixture {
    // The starting clock value; tests move time by assigning Now, which the window reads on each
    // clock call.
    TTrendTime Now = At(1705314030045);
    TRecordingDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmTrend> Window;

    TTrendFixture()
    {
        TTrendEnv env;
        // The clock captures this, so the fixture must stay where it was built.
        env.Clock = [this] { return Now; };
        auto dialogs = std::make_unique<TRecordingDialogs>();
        Dialogs = dialogs.get();
        // The window takes the boxes; Dialogs stays a plain pointer for setting the save path and
        // reading messages.
        env.Dialogs = std::move(dialogs);
        Window = std::make_unique<TfrmTrend>(std::move(env));
    }
    QPushButton* RecordButton() const { return Child<QPushButton>(*Window, "btnRecord"); }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A fixed marker for a file that cannot be opened makes a comparison fail visibly instead of
    // matching an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestTrend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void csvLines_data();
    void csvLines();
    void recordingReadsBack();
    void startOnFullDevice();
    void writeFailureKeepsWholeLines();
    void writeFailureMidRecord_data();
    void writeFailureMidRecord();
    void offsetWithSecondsInUtc_data();
    void offsetWithSecondsInUtc();
    void plotHoldsItsSpan();
    void openedFromTheMainWindow();
    void recordingFromModule();

private:
    // FZone and bHadZone keep TZ as it was, so cleanupTestCase can put back a value or leave the
    // variable unset again.
    QByteArray FZone;
    bool bHadZone = false;
};

void TestTrend::initTestCase()
{
    bHadZone = qEnvironmentVariableIsSet("TZ");
    FZone = qgetenv("TZ");
    // Every expected stamp is written for TestZone; tzset makes the C library take up the changed
    // TZ.
    qputenv("TZ", TestZone);
    tzset();
}

void TestTrend::cleanupTestCase()
{
    if (bHadZone)
        qputenv("TZ", FZone);
    else
        qunsetenv("TZ");
    tzset();
}

void TestTrend::csvLines_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("extraUs");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QByteArray>("line");

    // Winter times carry +01:00 and summer times +02:00; the last column is 1 only for 'S'.
    QTest::newRow("winter, stable") << qint64(1705314030045) << 0 << int('S') << 1500
                                    << QByteArray("2024-01-15T11:20:30.045+01:00,S,1500,1\n");
    QTest::newRow("summer, unstable, negative") << qint64(1719792000999) << 0 << int('U') << -150
                                                << QByteArray("2024-07-01T02:00:00.999+02:00,U,-150,0\n");
    // These two rows are less than a second apart in the input, yet their local times lie an hour
    // apart across the change to summer time.
    QTest::newRow("last second of winter time") << qint64(1711846799123) << 0 << int('O') << 300009
                                                << QByteArray("2024-03-31T01:59:59.123+01:00,O,300009,0\n");
    QTest::newRow("first second of summer time") << qint64(1711846800000) << 0 << int('I') << 0
                                                 << QByteArray("2024-03-31T03:00:00.000+02:00,I,0,0\n");
    // 999 extra microseconds do not round the .045 up.
    QTest::newRow("below a millisecond is cut") << qint64(1705314030045) << 999 << int('C') << 7
                                                << QByteArray("2024-01-15T11:20:30.045+01:00,C,7,0\n");
    // Statuses with a comma, quote, tab, DEL or C1 control are quoted, a quote doubled; LF and CR
    // are written as backslash escapes inside quotes, so a record stays on one line.
    QTest::newRow("comma quoted") << qint64(1705314030045) << 0 << int(',') << 1
                                  << QByteArray("2024-01-15T11:20:30.045+01:00,\",\",1,0\n");
    QTest::newRow("quote doubled") << qint64(1705314030045) << 0 << int('"') << 1
                                   << QByteArray("2024-01-15T11:20:30.045+01:00,\"\"\"\",1,0\n");
    QTest::newRow("line feed escaped") << qint64(1705314030045) << 0 << int('\n') << 1
                                       << QByteArray("2024-01-15T11:20:30.045+01:00,\"\\n\",1,0\n");
    QTest::newRow("carriage return escaped") << qint64(1705314030045) << 0 << int('\r') << 1
                                             << QByteArray("2024-01-15T11:20:30.045+01:00,\"\\r\",1,0\n");
    QTest::newRow("tab quoted") << qint64(1705314030045) << 0 << int('\t') << 1
                                << QByteArray("2024-01-15T11:20:30.045+01:00,\"\t\",1,0\n");
    QTest::newRow("DEL quoted") << qint64(1705314030045) << 0 << 0x7F << 1
                                << QByteArray("2024-01-15T11:20:30.045+01:00,\"\x7F\",1,0\n");
    QTest::newRow("C1 NEL quoted") << qint64(1705314030045) << 0 << 0x85 << 1
                                   << QByteArray("2024-01-15T11:20:30.045+01:00,\"\xC2\x85\",1,0\n");
    QTest::newRow("last C1 quoted") << qint64(1705314030045) << 0 << 0x9F << 1
                                    << QByteArray("2024-01-15T11:20:30.045+01:00,\"\xC2\x9F\",1,0\n");
    // From 0xA0 on, characters are written in UTF-8 unquoted, and a backslash goes as it is.
    QTest::newRow("no-break space after C1 as it is") << qint64(1705314030045) << 0 << 0xA0 << 1
                                                      << QByteArray("2024-01-15T11:20:30.045+01:00,\xC2\xA0,1,0\n");
    QTest::newRow("backslash as it is") << qint64(1705314030045) << 0 << int('\\') << 1
                                        << QByteArray("2024-01-15T11:20:30.045+01:00,\\,1,0\n");
    // A NUL status leaves the field empty.
    QTest::newRow("NUL leaves it empty") << qint64(1705314030045) << 0 << 0 << 1
                                         << QByteArray("2024-01-15T11:20:30.045+01:00,,1,0\n");
    QTest::newRow("byte above 127 in UTF-8") << qint64(1705314030045) << 0 << 0xE9 << 1
                                             << QByteArray("2024-01-15T11:20:30.045+01:00,\xC3\xA9,1,0\n");
}

void TestTrend::csvLines()
{
    QFETCH(qint64, ms);
    QFETCH(int, extraUs);
    QFETCH(int, status);
    QFETCH(int, weight);
    // QTEST compares against the row's "line" column by name.
    QTEST(TTrendRecorder::Line(Reading(char16_t(status), weight), At(ms, extraUs)), "line");
}

// A recording started from the window takes every reading, shown or not,
// and stops with the port; the file reads back line for line.
void TestTrend::recordingReadsBack()
{
    QTemporaryDir dir;
    TTrendFixture f;
    f.Dialogs->SavePath = dir.filePath(QStringLiteral("run.csv"));
    // The record button stays disabled until a port is open.
    QVERIFY(!f.RecordButton()->isEnabled());  // no port, no recording
    f.Window->SetPortOpen(true);
    f.RecordButton()->click();
    QVERIFY(f.Window->Recorder().IsRecording());

    // Two readings share one time, as from one received chunk; both are recorded.
    const std::vector<std::pair<TReading, TTrendTime>> readings{
        {Reading('U', 1480), At(1705314030045)},
        {Reading('U', 1495), At(1705314030045)},  // same chunk
        {Reading('S', 1500), At(1705314030145)},
        {Reading('O', 999999), At(1705314031000)},
        {Reading('S', -3), At(1705314032250)},
    };
    QByteArray expected = TTrendRecorder::HeaderLine;
    for (const auto& [reading, time] : readings) {
        f.Window->AddReading(reading, time);
        expected += TTrendRecorder::Line(reading, time);
    }
    // Closing the port stops the recording, so the reading added after it is not written.
    f.Window->SetPortOpen(false);
    QVERIFY(!f.Window->Recorder().IsRecording());
    QVERIFY(!f.RecordButton()->isEnabled());
    f.Window->AddReading(Reading('S', 1), At(1705314033000));

    QCOMPARE(ReadAll(f.Dialogs->SavePath), expected);
    // Records counts the lines written after the header, five here.
    QCOMPARE(f.Window->Recorder().Records(), std::uint64_t(readings.size()));
    QCOMPARE(expected.left(TTrendRecorder::HeaderLine.size()), QByteArray("time,status,weight,stable\n"));
    QVERIFY(f.Dialogs->Messages.isEmpty());
}

// A file that takes nothing fails at the start, with the system's reason.
void TestTrend::startOnFullDevice()
{
    // /dev/full opens but fails every write with ENOSPC, so the recording fails as soon as it
    // writes.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    TTrendFixture f;
    f.Dialogs->SavePath = QStringLiteral("/dev/full");
    f.Window->SetPortOpen(true);
    f.RecordButton()->click();

    QVERIFY(!f.Window->Recorder().IsRecording());
    QCOMPARE(f.Dialogs->Messages.size(), 1);
    QVERIFY2(f.Dialogs->Messages[0].contains(QStringLiteral("/dev/full")), qPrintable(f.Dialogs->Messages[0]));
    QVERIFY2(f.Dialogs->Messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(f.Dialogs->Messages[0]));
    // The button goes back to its start label.
    QCOMPARE(f.RecordButton()->text(), QStringLiteral("开始记录"));
}

// The disk fills up mid-recording (a file size limit stands in for it): the
// recording stops with a message, and the file keeps the header and the
// whole lines that reached it.
void TestTrend::writeFailureKeepsWholeLines()
{
    QTemporaryDir dir;
    TTrendFixture f;
    f.Dialogs->SavePath = dir.filePath(QStringLiteral("full.csv"));
    f.Window->SetPortOpen(true);
    f.RecordButton()->click();
    QVERIFY(f.Window->Recorder().IsRecording());

    // Each line for these readings is 39 bytes, a 29-character stamp then ",S,15xx,1\n"; 100 bytes
    // hold two whole lines (78) and not a third (117).
    const qint64 room = 100;  // bytes after the header
    std::vector<QByteArray> lines;
    for (int i = 0; i < 20; ++i) {
        const TTrendTime t = At(1705314030045 + 100 * i);
        f.Window->AddReading(Reading('S', 1500 + i), t);
        lines.push_back(TTrendRecorder::Line(Reading('S', 1500 + i), t));
    }

    // The readings were added before the limit was set and are still cut by it, so the recorder
    // writes them after AddReading returns.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(TTrendRecorder::HeaderLine.size() + room);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; with it ignored, the
    // write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool stopped = IdleUntil([&] { return !f.Window->Recorder().IsRecording(); });
    // Limit and handler are put back before QVERIFY, which returns at once on failure and would
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(stopped);

    QByteArray expected = TTrendRecorder::HeaderLine;
    std::size_t kept = 0;
    // Rebuilds the expected file as the header plus the whole lines that fit the room, two here.
    while (kept < lines.size() && expected.size() + lines[kept].size() <= TTrendRecorder::HeaderLine.size() + room)
        expected += lines[kept++];
    QVERIFY(kept > 0 && kept < lines.size());
    QCOMPARE(ReadAll(f.Dialogs->SavePath), expected);
    QCOMPARE(f.Window->Recorder().Records(), std::uint64_t(kept));
    QCOMPARE(f.Dialogs->Messages.size(), 1);
    QVERIFY2(f.Dialogs->Messages[0].startsWith(QStringLiteral("记录已停止")), qPrintable(f.Dialogs->Messages[0]));
    QVERIFY2(f.Dialogs->Messages[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(f.Dialogs->Messages[0]));
    QCOMPARE(f.RecordButton()->text(), QStringLiteral("开始记录"));
}

void TestTrend::writeFailureMidRecord_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cut");  // bytes of the second record that fit
    // Statuses written as a backslash escape or as two UTF-8 bytes, each cut at several points
    // inside the second record.
    for (const int status : {0x0A, 0x0D, 0x85}) {
        // The second record is 42 bytes for each status: the 29-byte stamp, a comma at byte 30,
        // the opening quote at 31, the two status bytes at 32 and 33, the closing quote at 34; cut
        // 0 writes nothing of it and 32 splits the status.
        for (const int cut : {0, 1, 31, 32, 33, 34, 35}) {
            const QByteArray name = "status " + QByteArray::number(status, 16) + ", " + QByteArray::number(cut) + " bytes";
            QTest::newRow(name.constData()) << status << cut;
        }
    }
}

// A write that fails anywhere inside a record leaves the records before it
// whole and nothing of it: the file holds one line per counted reading.
void TestTrend::writeFailureMidRecord()
{
    QFETCH(int, status);
    QFETCH(int, cut);
    QTemporaryDir dir;
    TTrendFixture f;
    f.Dialogs->SavePath = dir.filePath(QStringLiteral("cut.csv"));
    f.Window->SetPortOpen(true);
    f.RecordButton()->click();
    QVERIFY(f.Window->Recorder().IsRecording());

    std::vector<QByteArray> lines;
    for (int i = 0; i < 3; ++i) {
        const TTrendTime t = At(1705314030045 + 100 * i);
        f.Window->AddReading(Reading(char16_t(status), 1500 + i), t);
        lines.push_back(TTrendRecorder::Line(Reading(char16_t(status), 1500 + i), t));
    }
    // The escaped status keeps the first record to one LF, so counting LFs counts records.
    QCOMPARE(lines[0].count('\n'), 1);

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Room for the header, the first record and cut bytes of the second.
    limited.rlim_cur = rlim_t(TTrendRecorder::HeaderLine.size() + lines[0].size() + cut);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool stopped = IdleUntil([&] { return !f.Window->Recorder().IsRecording(); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(stopped);

    const QByteArray file = ReadAll(f.Dialogs->SavePath);
    QCOMPARE(file, TTrendRecorder::HeaderLine + lines[0]);
    QCOMPARE(f.Window->Recorder().Records(), std::uint64_t(1));
    // The file holds one LF per counted record plus the header's.
    QCOMPARE(std::uint64_t(file.count('\n')), f.Window->Recorder().Records() + 1);
    // No raw CR reaches the file, whatever the cut.
    QVERIFY(!file.contains('\r'));
}

void TestTrend::offsetWithSecondsInUtc_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("line");
    // A POSIX TZ offset counts west as positive, so "-5:30:15" lies five and a half hours and
    // fifteen seconds east of UTC; an offset with seconds does not fit ±hh:mm, so the stamp is
    // given in UTC with Z.
    QTest::newRow("offset with seconds") << QByteArray("XXX-5:30:15") << QByteArray("2024-01-15T10:20:30.045Z,S,1,1\n");
    // "3:30" lies west of UTC, giving 06:50 local and -03:30.
    QTest::newRow("half an hour west") << QByteArray("YYY3:30") << QByteArray("2024-01-15T06:50:30.045-03:30,S,1,1\n");
    // Plain UTC keeps the numeric +00:00, not Z.
    QTest::newRow("UTC itself") << QByteArray("UTC0") << QByteArray("2024-01-15T10:20:30.045+00:00,S,1,1\n");
}

// The stamp always names the right instant.
void TestTrend::offsetWithSecondsInUtc()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();
    TReading stable = Reading('S', 1);
    stable.bStable = true;
    const QByteArray line = TTrendRecorder::Line(stable, At(1705314030045));
    // TestZone is put back before QTEST, which returns at once on failure.
    qputenv("TZ", TestZone);
    tzset();
    QTEST(line, "line");
}

// After readings arrive, the plot holds exactly those of its span, each in
// its status's colour, at its time before the present; nothing is redrawn
// per reading.
void TestTrend::plotHoldsItsSpan()
{
    TTrendFixture f;
    f.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
    // The 10 s span holds the readings from 10 s before the clock's present up to it.
    f.Window->SetSpan(TfrmTrend::spn10s);

    const char16_t statuses[] = u"SUOICDX";
    const TTrendTime start = f.Now;
    const std::uint64_t redraws = f.Window->Redraws();
    // 100 readings 250 ms apart, the last 24.75 s after start, their statuses cycling through the
    // seven letters.
    for (int i = 0; i < 100; ++i)
        f.Window->AddReading(Reading(statuses[i % 7], 1000 + 3 * i), start + milliseconds(250 * i));
    // Adding readings does not redraw; only the Redraw after moving the clock does.
    QCOMPARE(f.Window->Redraws(), redraws);
    // The present becomes the last reading's time.
    f.Now = start + milliseconds(250 * 99);
    f.Window->Redraw();

    // Points are seconds before the present against weight: reading i sits at -0.25 × (99 − i), so
    // reading 59, at 14.75 s, is exactly 10 s back, and 59 to 99 make 41 points.
    const auto expectLine = [&](int first) {
        QList<QPointF> line;
        for (int i = first; i < 100; ++i)
            line.append(QPointF(-0.25 * (99 - i), 1000 + 3 * i));
        return line;
    };
    QCOMPARE(f.Window->LinePoints(), expectLine(59));  // 10 s back: from 14.75 s on
    // Each status class gets its own marks, the same points split by StatusClassOf.
    for (int c = 0; c < StatusClassCount; ++c) {
        QList<QPointF> marks;
        for (int i = 59; i < 100; ++i)
            if (StatusClassOf(statuses[i % 7]) == c)
                marks.append(QPointF(-0.25 * (99 - i), 1000 + 3 * i));
        QCOMPARE(f.Window->MarkPoints(TStatusClass(c)), marks);
    }
    QCOMPARE(int(f.Window->Stats().Count), 41);

    // Sixty seconds cover the whole 24.75 s, so all 100 readings count.
    f.Window->SetSpan(TfrmTrend::spn60s);
    QCOMPARE(f.Window->LinePoints(), expectLine(0));
    QCOMPARE(int(f.Window->Stats().Count), 100);
}

// The status bar's second panel holds the button, at the panel's width; it
// and Ctrl+T open the one trend window.
void TestTrend::openedFromTheMainWindow()
{
    TWindowFixture f;
    TfrmMain* w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* panel = Child<QLabel>(*f.Window, "StatusPanel1");
    auto* button = Child<QToolButton>(*f.Window, "btnTrend");
    QVERIFY(button && button->parentWidget() == panel);
    // The panel is 50 wide and the button lies wholly inside it.
    QCOMPARE(panel->width(), 50);
    QVERIFY(panel->rect().contains(button->geometry()));
    // No trend window exists until it is first opened.
    QCOMPARE(w->Trend().Window(), nullptr);

    QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier);
    TfrmTrend* trend = w->Trend().Window();
    QVERIFY(trend && trend->isVisible());
    QCOMPARE(trend->windowTitle(), QStringLiteral("重量曲线"));
    QCOMPARE(trend->windowType(), Qt::Window);
    QVERIFY(!trend->isModal());

    trend->close();
    QVERIFY(!trend->isVisible());
    // Closing only hides the window; the button shows the same one again.
    button->click();
    QCOMPARE(w->Trend().Window(), trend);
    QVERIFY(trend->isVisible());
}

// A module on a pseudo-terminal streams records while the trend window
// records them; the window is closed halfway, the port at the end. The file
// holds the header, then each record in order with its status, weight and
// stable flag, at local times in order within the run. The division value
// box feeds the statistics while it holds a number above zero.
void TestTrend::recordingFromModule()
{
    TAnsweringModule module;
    QVERIFY(module.IsValid());
    TWindowFixture f;
    TfrmMain* w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The module's pseudo-terminal path goes in as the port name.
    f.Combo("ComboPort")->setEditText(module.Path());
    f.Button("btnStartCom")->click();
    QVERIFY(w->ComOpened());
    f.Button("btnTrend")->click();
    TfrmTrend* trend = w->Trend().Window();
    QVERIFY(trend);
    QTemporaryDir dir;
    // The trend window's own boxes answer its save dialog, apart from f.Dialogs.
    f.TrendDialogs->SavePath = dir.filePath(QStringLiteral("module.csv"));
    auto* record = Child<QPushButton>(*trend, "btnRecord");
    record->click();
    QVERIFY(trend->Recorder().IsRecording());
    QCOMPARE(record->text(), QStringLiteral("停止记录"));

    int arrived = 0;
    // A counting listener lets the test wait for each reading to arrive before sending more; it is
    // removed once all have come.
    const std::uint64_t counter = CommThread->AddReadingListener(
        [&](const TReading&, std::chrono::system_clock::time_point) { ++arrived; });
    const QList<std::pair<char, int>> records{{'U', 1480}, {'U', 1497}, {'S', 1500}, {'S', 1501}, {'O', 999999},
                                              {'I', 0},    {'C', 15000}, {'D', -20},  {'S', -150}};
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    // One chunk each, then the rest together with the window closed.
    for (int i = 0; i < 5; ++i) {
        module.Send(WeightRecord(records[i].first, records[i].second));
        QVERIFY(IdleUntil([&] { return arrived == i + 1; }));
    }
    // Closing the window halfway must not stop the recording; the last four records then arrive in
    // one chunk.
    trend->close();
    QByteArray rest;
    for (int i = 5; i < records.size(); ++i)
        rest += WeightRecord(records[i].first, records[i].second);
    module.Send(rest);
    QVERIFY(IdleUntil([&] { return arrived == records.size(); }));
    CommThread->RemoveReadingListener(counter);

    // With a division value of 5 the peak-to-peak of 999999 − (−150) = 1000149 becomes 200029.8
    // divisions; "5 g" is not a plain number, so there is no division count.
    f.Combo("cbbEvalue")->setEditText(QStringLiteral("5"));
    trend->Redraw();
    QCOMPARE(trend->Stats().PeakToPeak, std::int64_t(999999 + 150));
    QCOMPARE(trend->Stats().PeakToPeakDivisions, std::optional<double>((999999 + 150) / 5.0));
    f.Combo("cbbEvalue")->setEditText(QStringLiteral("5 g"));
    trend->Redraw();
    QCOMPARE(trend->Stats().PeakToPeakDivisions, std::nullopt);

    // Clicking the start button again closes the port, which ends the recording.
    f.Button("btnStartCom")->click();
    QVERIFY(!w->ComOpened());
    QVERIFY(!trend->Recorder().IsRecording());
    const qint64 endMs = QDateTime::currentMSecsSinceEpoch();

    const QList<QByteArray> lines = ReadAll(f.TrendDialogs->SavePath).split('\n');
    QCOMPARE(lines.size(), records.size() + 2);  // header, records, and the empty rest after the last line end
    QCOMPARE(lines.first(), QByteArray("time,status,weight,stable"));
    QVERIFY(lines.last().isEmpty());
    qint64 previous = startMs;
    for (int i = 0; i < records.size(); ++i) {
        const QList<QByteArray> fields = lines[i + 1].split(',');
        QCOMPARE(fields.size(), 4);
        // Each stamp must parse as ISO with milliseconds and carry an explicit offset.
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        QVERIFY2(time.isValid() && time.timeSpec() == Qt::OffsetFromUTC, fields[0].constData());
        // The written offset must be the local zone's at that instant, with TestZone in force.
        QCOMPARE(time.offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch()).offsetFromUtc());
        const qint64 ms = time.toMSecsSinceEpoch();
        // Stamps lie between the test's start and end and never go backwards.
        QVERIFY2(ms >= previous && ms <= endMs, fields[0].constData());
        previous = ms;
        QCOMPARE(fields[1], QByteArray(1, records[i].first));
        QCOMPARE(fields[2].toInt(), records[i].second);
        QCOMPARE(fields[3], QByteArray(records[i].first == 'S' ? "1" : "0"));
    }
    QVERIFY(f.TrendDialogs->Messages.isEmpty());
}

SCALES_TEST_CLASS("trend", TestTrend);

#include "tst_trend.moc"
