// Record keeping in-process: the run's record stored once, kept waiting
// after a failed store, and a note after the verdict stored as one
// correction; the store is the test's own list, failing when told.
#include "Digest.h"
#include "RecordKeeper.h"
#include "TestRunner.h"

#include <QtTest>

#include <set>

using namespace scales;

namespace {

TCalibrationRecord Finished()
{
    TCalibrationRecord r;
    r.Id = NewUuid();
    r.Serial = "QS-0001";
    r.Operator = "Li Wei";
    r.Station = "bench-3";
    r.StartUtcMs = 1700000000000;
    r.EndUtcMs = 1700000123456;
    r.Range = TScaleRange::Single(5, 15000);
    r.Rows = {{TRowKind::Up, 0, 2500, 2500, 0, {5, 1}, true, 1700000020000, 1000, 2100}};
    r.Verdict = TVerdict::Pass;
    r.bComplete = true;
    return r;
}

// The measurements alone, without what a correction changes.
TCalibrationRecord Measurements(TCalibrationRecord r)
{
    r.Id.clear();
    r.Supersedes.clear();
    r.Note.clear();
    return r;
}

}  // namespace

class TestKeeper : public QObject {
    Q_OBJECT

private slots:
    void keeps_data();
    void keeps();
    void withoutRecords();
};

void TestKeeper::keeps_data()
{
    QTest::addColumn<QStringList>("notes");    // the note at each Keep()
    QTest::addColumn<QList<int>>("failing");   // the store calls (from 0) that fail
    QTest::addColumn<QStringList>("stored");   // the notes of the records stored, in order
    QTest::addColumn<bool>("waiting");         // a record still waits at the end

    QTest::newRow("stored at the verdict, once") << QStringList{"", "", ""} << QList<int>{} << QStringList{""} << false;
    QTest::newRow("store failed: waits") << QStringList{""} << QList<int>{0} << QStringList{} << true;
    QTest::newRow("store failed, then stored once")
        << QStringList{"", "", ""} << QList<int>{0} << QStringList{""} << false;
    QTest::newRow("a note after the verdict: one correction")
        << QStringList{"", "M1 rechecked", "M1 rechecked"} << QList<int>{} << QStringList{"", "M1 rechecked"} << false;
    QTest::newRow("two notes: the second corrects the first")
        << QStringList{"", "a", "b"} << QList<int>{} << QStringList{"", "a", "b"} << false;
    QTest::newRow("note typed while the record waits: stored with it, no correction")
        << QStringList{"", "late"} << QList<int>{0} << QStringList{"late"} << false;
    QTest::newRow("correction failed, then stored once")
        << QStringList{"", "x", "x", "x"} << QList<int>{1} << QStringList{"", "x"} << false;
    QTest::newRow("note back to the kept one's while its correction waits: nothing more")
        << QStringList{"", "x", ""} << QList<int>{1} << QStringList{""} << false;
    QTest::newRow("correction fails every time: waits with the latest note")
        << QStringList{"", "x", "y"} << QList<int>{1, 2} << QStringList{""} << true;
}

void TestKeeper::keeps()
{
    QFETCH(QStringList, notes);
    QFETCH(QList<int>, failing);
    QFETCH(QStringList, stored);
    QFETCH(bool, waiting);

    std::vector<TCalibrationRecord> records;  // what the station's records hold
    int calls = 0;
    TRecordKeeper keeper([&](const TCalibrationRecord& r) -> std::string {
        if (failing.contains(calls++))
            return "read-only";
        records.push_back(r);
        return {};
    });
    QVERIFY(keeper.KeepsRecords());
    TCalibrationRecord finished = Finished();
    for (const QString& note : notes) {
        finished.Note = note.toStdString();
        const std::string failure = keeper.Keep(finished);
        QCOMPARE(failure, keeper.Failure());
        QCOMPARE(failure.empty(), !keeper.Waiting());
        if (keeper.Waiting())
            QCOMPARE(failure, std::string("read-only"));
    }

    // Each store call stored a record or failed, none was made for nothing.
    QCOMPARE(calls, int(records.size()) + int(failing.size()));
    QStringList notesStored;
    for (const TCalibrationRecord& r : records)
        notesStored << QString::fromStdString(r.Note);
    QCOMPARE(notesStored, stored);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < records.size(); ++i) {
        QVERIFY(ids.insert(records[i].Id).second);
        QCOMPARE(Measurements(records[i]), Measurements(finished));
        // The run's own record first, then each a correction of the one before.
        QCOMPARE(records[i].Supersedes, i == 0 ? std::string() : records[i - 1].Id);
        if (i == 0)
            QCOMPARE(records[i].Id, finished.Id);
    }
    QCOMPARE(keeper.Waiting(), waiting);
    QCOMPARE(keeper.Kept().has_value(), !records.empty());
    if (!records.empty())
        QCOMPARE(*keeper.Kept(), records.back());
    // What a report shows: the record waiting, else the one kept.
    const TCalibrationRecord& shown = keeper.Shown(finished);
    QCOMPARE(shown.Note, finished.Note);
    if (!waiting)
        QCOMPARE(shown, records.back());
    else
        QVERIFY(records.empty() || shown.Supersedes == records.back().Id);

    keeper.Clear();
    QVERIFY(!keeper.Waiting());
    QVERIFY(!keeper.Kept());
    QVERIFY(keeper.Failure().empty());
}

// No records in this run: nothing kept, the run's record shown as it is.
void TestKeeper::withoutRecords()
{
    TRecordKeeper keeper;
    QVERIFY(!keeper.KeepsRecords());
    TCalibrationRecord finished = Finished();
    finished.Note = "a note";
    QVERIFY(keeper.Keep(finished).empty());
    QVERIFY(!keeper.Waiting());
    QVERIFY(!keeper.Kept());
    QCOMPARE(&keeper.Shown(finished), &finished);
}

SCALES_TEST_CLASS("keeper", TestKeeper);

#include "tst_keeper.moc"
