// read and watch, parsed back in the three forms: against module-sim and
// against records the test sends itself; read weight asked for when the
// module does not stream; a signal ending a watch with its summary; the
// port pulled halfway through a watch.
#include "AnsweringModule.h"
#include "CliProcess.h"
#include "CommandFrame.h"
#include "EventLoop.h"
#include "ModuleSim.h"
#include "TestRunner.h"
#include "WeightRecord.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

namespace {

// Tests for the read and watch commands of scales-cli, run through TCliStation. They use either
// TModuleSim, a simulated module started with load and rate options, or TAnsweringModule, whose
// Answer callback each test sets and whose Send pushes records unasked. ParseReading and
// ParseSummary turn output lines back into values for the plain, csv and json forms that
// FormOption selects. The checks therefore cover weights, stability and statistics rather than
// exact text. Tests that signal or break a running watch read standard output while it runs and
// prepend that to Finish's result, since those bytes are already consumed.
const QByteArray ReadWeight = Hex("01 36 00 00 00 00 37");

// bStable is not read from the same place in each form. In plain it is derived from the status
// being "S"; csv and json carry it in a field of their own.
struct TParsed {
    QString Status;
    int Weight = 0;
    bool bStable = false;
};

// One reading line in its form; fails the test on a malformed one.
bool ParseReading(const QString& form, const QByteArray& line, TParsed& out)
{
    if (form == "plain") {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            return false;
        out = {QString::fromUtf8(parts[0]), parts[1].toInt(), parts[0] == "S"};
        return true;
    }
    if (form == "csv") {
        const QList<QByteArray> fields = line.split(',');
        // The pattern requires milliseconds and a +00:00 offset. The fromString check that follows
        // also rejects a well-shaped but impossible date.
        static const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+00:00$");
        if (fields.size() != 4 || !time.match(QString::fromLatin1(fields[0])).hasMatch() ||
            !QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs).isValid())
            return false;
        out = {QString::fromUtf8(fields[1]), fields[2].toInt(), fields[3] == "1"};
        // out is filled before this check, so a stable field other than 1 or 0 still leaves values
        // in out but returns false.
        return fields[3] == "1" || fields[3] == "0";
    }
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.size() != 4 || !QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).isValid() ||
        !o.value("weight").isDouble() || !o.value("stable").isBool())
        return false;
    out = {o.value("status").toString(), o.value("weight").toInt(), o.value("stable").toBool()};
    return true;
}

// Plain, and any unknown form, adds no option.
QStringList FormOption(const QString& form)
{
    if (form == "csv")
        return {"--csv"};
    if (form == "json")
        return {"--json"};
    return {};
}

struct TSummary {
    // -1 marks a summary that was not found; ParseSummary reports false for it.
    qint64 Count = -1;
    double Mean = 0, StdDev = 0;
    qint64 Min = 0, Max = 0, PeakToPeak = 0;
};

// The summary lines ("count: 4" ...) or the JSON summary object.
bool ParseSummary(const QString& form, const QList<QByteArray>& lines, TSummary& s)
{
    if (form == "json") {
        if (lines.isEmpty())
            return false;
        const QJsonObject o = QJsonDocument::fromJson(lines.last()).object().value("summary").toObject();
        s = {o.value("count").toInteger(-1), o.value("mean").toDouble(), o.value("stddev").toDouble(),
             o.value("min").toInteger(), o.value("max").toInteger(), o.value("peak_to_peak").toInteger()};
        return s.Count >= 0;
    }
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0)
            values.insert(line.left(colon), line.mid(colon + 2));
    }
    s = {values.value("count", "-1").toLongLong(), values.value("mean").toDouble(), values.value("std dev").toDouble(),
         values.value("min").toLongLong(), values.value("max").toLongLong(), values.value("peak-to-peak").toLongLong()};
    // Six distinct keys are required unless the count is 0. Another line holding ": " would
    // therefore make the parse fail.
    return s.Count >= 0 && (s.Count == 0 || values.size() == 6);
}

}  // namespace

class TestReadings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();
    void readAsksWhenNotStreaming();
    void readTimeout_data();
    void readTimeout();
    void readCountAtModuleRate();
    void defaultTimeoutSays();
    void watch_data();
    void watch();
    void signalEndsWatch_data();
    void signalEndsWatch();
    void lostMidWatch();

private:
    TCliStation FStation;
};

void TestReadings::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestReadings::read_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("sim");
    for (const char* form : {"plain", "csv", "json"}) {
        QTest::addRow("%s, streaming", form) << form << QStringList{"--load", "1500", "--rate", "20"};
        QTest::addRow("%s, protocol 16", form) << form << QStringList{"--load", "1500", "--protocol", "16"};
    }
}

void TestReadings::read()
{
    QFETCH(QString, form);
    QFETCH(QStringList, sim);

    TModuleSim module(sim);
    QVERIFY(module.IsValid());
    // The form option goes before the port and command.
    const TCliResult r = FStation.Run(FormOption(form) + QStringList{"--port", module.Port, "read", "--count", "3"});
    QVERIFY2(r.bFinished, r.Err.constData());
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.Err, QByteArray());
    QList<QByteArray> lines = r.OutLines();
    if (form == "csv")
        QCOMPARE(lines.takeFirst(), QByteArray("time,status,weight,stable"));
    QCOMPARE(lines.size(), 3);
    for (const QByteArray& line : lines) {
        TParsed p;
        QVERIFY2(ParseReading(form, line, p), line.constData());
        QCOMPARE(p.Status, QString("S"));
        QCOMPARE(p.Weight, 1500);
        QVERIFY(p.bStable);
    }
}

// A module that sends nothing of its own is asked, reading by reading.
void TestReadings::readAsksWhenNotStreaming()
{
    TAnsweringModule module;
    int weight = -20;
    // weight starts at -20 and each read-weight request adds 10 before the record is built, so the
    // answers carry -10 and then 0. Any other request gets "ER".
    module.Answer = [&](const QByteArray& request) {
        return request == ReadWeight ? "OK" + WeightRecord('U', weight += 10) : QByteArray("ER");
    };
    const TCliResult r = FStation.Run({"--port", module.Path(), "read", "--count", "2"});
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.OutLines(), (QList<QByteArray>{"U -10", "U 0"}));
    // Exactly two read-weight requests: one per reading, and nothing else was sent.
    QCOMPARE(module.Requests, (QList<QByteArray>{ReadWeight, ReadWeight}));
}

void TestReadings::readTimeout_data()
{
    QTest::addColumn<int>("records");  // sent once the program asks
    QTest::addColumn<QString>("error");
    QTest::newRow("silent module") << 0 << "scales-cli: 0 of 3 readings within 2.5 s\n";
    QTest::newRow("one reading") << 1 << "scales-cli: 1 of 3 readings within 2.5 s\n";
}

void TestReadings::readTimeout()
{
    QFETCH(int, records);
    QFETCH(QString, error);

    TAnsweringModule module;
    int left = records;
    // With records = 1, the first request gets "S 7" and later ones get nothing, since left goes
    // to 0 and below.
    module.Answer = [&](const QByteArray&) { return left-- > 0 ? WeightRecord('S', 7) : QByteArray(); };
    const TCliResult r = FStation.Run({"--port", module.Path(), "read", "--count", "3", "--timeout", "2.5"});
    QCOMPARE(r.ExitCode, 3);
    QCOMPARE(r.ErrText(), error);
    // Readings that came are printed even though the count was not reached.
    QCOMPARE(r.Out, records > 0 ? QByteArray("S 7\n") : QByteArray());
    QVERIFY(!module.Requests.isEmpty());
    QVERIFY(module.Requests.count(ReadWeight) == module.Requests.size());
}

// The default time-out grows with the count at the module's own rate: the
// documented 200 readings at 10 a second take 20 s and must all come.
void TestReadings::readCountAtModuleRate()
{
    TModuleSim sim({"--load", "1500", "--rate", "10"});
    QVERIFY(sim.IsValid());
    // The default time-out for 200 readings at 10 a second is 20 s plus 5 s, 25 s, which covers
    // the 20 s they take. The harness's own limit of 60 s is longer still.
    const TCliResult r = FStation.Run({"--port", sim.Port, "read", "--count", "200"}, QStringLiteral("C"), 60000);
    QCOMPARE(r.ErrText(), QString());
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.OutLines().size(), 200);
}

// Without --timeout, the message says what the wait allowed for.
void TestReadings::defaultTimeoutSays()
{
    TAnsweringModule module;
    module.Answer = [](const QByteArray&) { return QByteArray(); };
    // 10 readings at 10 a second take 1 s; with 5 s more, that is the 6 s the message names.
    const TCliResult r = FStation.Run({"--port", module.Path(), "read", "--count", "10"});
    QCOMPARE(r.ExitCode, 3);
    QCOMPARE(r.ErrText(), QString("scales-cli: 0 of 10 readings within 6 s, the time a module sending 10 readings a "
                                  "second takes and 5 s more; give --timeout S for a slower one\n"));
}

void TestReadings::watch_data()
{
    QTest::addColumn<QString>("form");
    for (const char* form : {"plain", "csv", "json"})
        QTest::newRow(form) << form;
}

void TestReadings::watch()
{
    QFETCH(QString, form);

    TModuleSim module({"--load", "1500", "--rate", "20"});
    QVERIFY(module.IsValid());
    // At 20 readings a second for 1 s, about 20 lines are expected; the test asks for at least 5.
    const TCliResult r = FStation.Run(FormOption(form) + QStringList{"--port", module.Port, "watch", "--seconds", "1"});
    QCOMPARE(r.ExitCode, 0);
    QList<QByteArray> lines = r.OutLines();
    // With CSV the summary goes to standard error: the output stays a CSV file.
    QList<QByteArray> summaryLines = lines;
    if (form == "csv") {
        QCOMPARE(lines.takeFirst(), QByteArray("time,status,weight,stable"));
        summaryLines = r.Err.split('\n');
    } else {
        QCOMPARE(r.Err, QByteArray());
        // JSON ends with one summary object line and plain with six summary lines; they are cut
        // off so that only readings remain.
        lines.resize(form == "json" ? lines.size() - 1 : lines.size() - 6);
    }
    QVERIFY2(lines.size() >= 5, r.Out.constData());
    for (const QByteArray& line : lines) {
        TParsed p;
        QVERIFY2(ParseReading(form, line, p), line.constData());
        QCOMPARE(p.Weight, 1500);
    }
    TSummary s;
    QVERIFY(ParseSummary(form, summaryLines, s));
    // The summary count must equal the number of reading lines printed.
    QCOMPARE(s.Count, qint64(lines.size()));
    QCOMPARE(s.Mean, 1500.0);
    QCOMPARE(s.StdDev, 0.0);
    QCOMPARE(s.Min, 1500);
    QCOMPARE(s.Max, 1500);
    QCOMPARE(s.PeakToPeak, 0);
}

void TestReadings::signalEndsWatch_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("signal");
    QTest::newRow("plain, SIGINT") << "plain" << SIGINT;
    QTest::newRow("json, SIGINT") << "json" << SIGINT;
    QTest::newRow("csv, SIGINT") << "csv" << SIGINT;
    QTest::newRow("plain, SIGTERM") << "plain" << SIGTERM;
}

void TestReadings::signalEndsWatch()
{
    QFETCH(QString, form);
    QFETCH(int, signal);

    TAnsweringModule module;
    // Requests get no answer, so the only records are the four that Send pushes.
    module.Answer = [](const QByteArray&) { return QByteArray(); };
    const std::unique_ptr<QProcess> p = FStation.Process(FormOption(form) + QStringList{"--port", module.Path(), "watch"});
    p->start();
    // Its first read-weight request says the port is open.
    QVERIFY(IdleUntil([&] { return !module.Requests.isEmpty(); }, 10000));
    // 10, 20, 30 and 40 give a mean of 25. Their squared deviations sum to 500, and divided by n-1
    // = 3 that gives a standard deviation of 12.910; dividing by n would give 11.180. The 30 is
    // sent as unstable.
    for (int weight : {10, 20, 30, 40})
        module.Send(WeightRecord(weight == 30 ? 'U' : 'S', weight));
    QByteArray out;
    // CSV adds a header line before the four readings.
    const int expectedLines = form == "csv" ? 5 : 4;
    // Output is collected before the signal, because Finish returns only what is still unread.
    QVERIFY(IdleUntil([&] { return (out += p->readAllStandardOutput()).count('\n') >= expectedLines; }, 10000));
    // The signal comes only after all four readings were printed. Exit 0 shows the signal ends a
    // watch normally, with its summary.
    QCOMPARE(::kill(pid_t(p->processId()), signal), 0);
    TCliResult r = Finish(*p);
    r.Out.prepend(out);
    QVERIFY(r.bFinished);
    QCOMPARE(r.ExitCode, 0);

    QList<QByteArray> lines = r.OutLines();
    // CSV's summary is on standard error. Its header is removed so that lines[2] is the third
    // reading in every form.
    QList<QByteArray> summaryLines = form == "csv" ? r.Err.split('\n') : lines;
    if (form == "csv")
        lines.removeFirst();
    TSummary s;
    QVERIFY2(ParseSummary(form, summaryLines, s), r.Out.constData());
    QCOMPARE(s.Count, 4);
    QCOMPARE(s.Mean, 25.0);
    QCOMPARE(QString::number(s.StdDev, 'f', 3), QString("12.910"));
    QCOMPARE(s.Min, 10);
    QCOMPARE(s.Max, 40);
    QCOMPARE(s.PeakToPeak, 30);
    TParsed third;
    QVERIFY(ParseReading(form, lines[2], third));
    QCOMPARE(third.Status, QString("U"));
    QVERIFY(!third.bStable);
}

void TestReadings::lostMidWatch()
{
    TModuleSim module({"--load", "-250", "--rate", "20"});
    QVERIFY(module.IsValid());
    const std::unique_ptr<QProcess> p = FStation.Process({"--port", module.Port, "watch"});
    p->start();
    QByteArray out;
    QVERIFY(IdleUntil([&] { return (out += p->readAllStandardOutput()).count('\n') >= 3; }, 10000));
    // Tells the simulator to drop the port once at least three readings were printed.
    module.Command("drop");
    TCliResult r = Finish(*p);
    r.Out.prepend(out);
    QCOMPARE(r.ExitCode, 5);
    QCOMPARE(r.ErrText(), QString("scales-cli: the port was lost\n"));
    // Everything received before is printed and summed up.
    QList<QByteArray> lines = r.OutLines();
    TSummary s;
    QVERIFY(ParseSummary("plain", lines, s));
    // Plain output ends with six summary lines; removing them leaves only the readings.
    lines.resize(lines.size() - 6);
    QCOMPARE(s.Count, qint64(lines.size()));
    QVERIFY(s.Count >= 3);
    for (const QByteArray& line : lines)
        QCOMPARE(line, QByteArray("S -250"));
    QCOMPARE(s.Mean, -250.0);
}

SCALES_TEST_CLASS("readings", TestReadings);

#include "tst_readings.moc"
