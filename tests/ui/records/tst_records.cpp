// The records window against a real SQLite file: the filter and the CSV
// export over a few thousand records, a record changed behind the console's
// back, and the status bar's text while records wait for a server.
#include "CalibrationRecord.h"
#include "Fakes.h"
#include "RecordCsv.h"
#include "RecordsHost.h"
#include "StationRecords.h"
#include "StoredCalibration.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"
#include "WidgetsTestApplication.h"
#include "UniRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <algorithm>

using namespace scales;

namespace {

// listIsReadLazily needs at least two full pages of records, so the count must stay at or above
// twice TRecordTableModel::PageSize.
constexpr int RecordCount = 2000;
constexpr qint64 FirstStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

// Record i: its serial's prefix, operator, station and verdict cycle at
// different rates, so that every filter lets a different set through.
TCalibrationRecord MakeRecord(int i)
{
    TCalibrationRecord r;
    r.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // When i is a multiple of 3 the prefix is QS-A, otherwise QS-B. The number part is 10000 + i,
    // so i = 4 gives QS-B10004, the serial the "one serial" filter row looks for.
    r.Serial = (i % 3 == 0 ? "QS-A" : "QS-B") + std::to_string(10000 + i);
    // Every fifth record's operator holds a comma and quotes. This tests both exact operator
    // matching and CSV quoting.
    r.Operator = i % 5 == 0 ? "Wang, \"Jun\"" : "Li Wei";
    r.Station = "bench-" + std::to_string(i % 4);
    r.ConsoleVersion = "1.0";
    // Starts are an hour apart, so 24 records fall on each day. In UTC, day 10 begins with record
    // 240.
    r.StartUtcMs = FirstStartMs + qint64(i) * 3600000;  // an hour apart
    r.EndUtcMs = r.StartUtcMs + 60000;
    r.Port = "/dev/ttyUSB0";
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Settings = {{TCalibrationCommand::SetDivision, 5, TAckResult::Ok, r.StartUtcMs + 1000}};
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, r.StartUtcMs + 2000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, r.StartUtcMs + 3000, true, true};
    // When i is a multiple of 7 the record has no rows and is incomplete. Otherwise it has 1 + i %
    // 3 rows: i = 5 gives 3 rows, i = 1 gives 2.
    const int rows = i % 7 == 0 ? 0 : 1 + i % 3;
    for (int k = 0; k < rows; ++k)
        r.Rows.push_back({TRowKind::Up, 0, 2500 * (k + 1), 2500 * (k + 1) + (i % 2) * 5, (i % 2) * 5, {5, 1},
                          i % 2 == 0, r.StartUtcMs + 10000 + k, 1000, 2100});
    r.bComplete = i % 7 != 0;
    r.Verdict = !r.bComplete ? TVerdict::None : i % 2 == 0 ? TVerdict::Pass : TVerdict::Fail;
    return r;
}

QString VerdictOf(const TCalibrationRecord& r)
{
    // The stored form's verdict text is the one the CSV export writes, so expected lines use it.
    return ToStoredRecord(r).Verdict;
}

// Splits one CSV line as RecordCsv writes it, undoing the quoting.
QStringList SplitCsvLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool bQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (bQuoted) {
            // Inside quotes, a doubled quote stands for one literal quote character.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                bQuoted = false;
            } else if (c == u'\\' && i + 1 < line.size() && (line[i + 1] == u'n' || line[i + 1] == u'r')) {
                field += line[i + 1] == u'n' ? u'\n' : u'\r';
                ++i;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            bQuoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always appended, so "a," splits into two fields and an empty line into one
    // empty field.
    fields << field;
    return fields;
}

}  // namespace

// initTestCase fills FStore and FRecords once. Every test then reads them, and none adds records.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filter_data();
    void filter();
    void listIsReadLazily();
    void exportReadsBack();
    void csvField_data();
    void csvField();
    void changedRecordIsShown();
    void waitingRecordsInStatusBar();

private:
    void SetControls(TfrmRecords& window, const QString& serial, const QString& person, const QString& station,
                     int verdict, int fromDay, int toDay);

    QTemporaryDir FDir;
    std::unique_ptr<TSqliteRecordStore> FStore;
    std::vector<TCalibrationRecord> FRecords;
};

void TestRecords::initTestCase()
{
    QVERIFY(FDir.isValid());
    FStore = std::make_unique<TSqliteRecordStore>(FDir.filePath(QStringLiteral("records.sqlite")));
    for (int i = 0; i < RecordCount; ++i) {
        FRecords.push_back(MakeRecord(i));
        const QString problem = SaveCalibrationRecord(*FStore, FRecords.back());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestRecords::SetControls(TfrmRecords& window, const QString& serial, const QString& person,
                              const QString& station, int verdict, int fromDay, int toDay)
{
    window.SerialEdit()->setText(serial);
    window.OperatorEdit()->setText(person);
    window.StationEdit()->setText(station);
    window.VerdictBox()->setCurrentIndex(verdict);
    // A negative fromDay leaves the date range unchecked. Day offsets count from the first
    // record's local date.
    window.DatesCheck()->setChecked(fromDay >= 0);
    if (fromDay >= 0) {
        const QDate first = QDateTime::fromMSecsSinceEpoch(FirstStartMs).date();
        window.FromEdit()->setDate(first.addDays(fromDay));
        window.ToEdit()->setDate(first.addDays(toDay));
    }
}

void TestRecords::filter_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("verdict");  // the box's index: all, pass, fail, incomplete
    QTest::addColumn<int>("fromDay");  // -1: no dates
    QTest::addColumn<int>("toDay");

    QTest::newRow("everything") << "" << "" << "" << 0 << -1 << -1;
    QTest::newRow("serial prefix") << "QS-A" << "" << "" << 0 << -1 << -1;
    QTest::newRow("one serial") << "QS-B10004" << "" << "" << 0 << -1 << -1;
    // An underscore would match any character in a SQL LIKE pattern. The expected list uses
    // startsWith, so no record may match.
    QTest::newRow("prefix is no pattern") << "QS-_" << "" << "" << 0 << -1 << -1;
    QTest::newRow("operator with a comma and quotes") << "" << "Wang, \"Jun\"" << "" << 0 << -1 << -1;
    QTest::newRow("station and verdict") << "" << "" << "bench-2" << 1 << -1 << -1;
    QTest::newRow("incomplete") << "" << "" << "" << 3 << -1 << -1;
    QTest::newRow("three days, the last included") << "" << "" << "" << 0 << 10 << 12;
    QTest::newRow("everything at once") << "QS-B" << "Li Wei" << "bench-1" << 2 << 0 << 60;
}

void TestRecords::filter()
{
    QFETCH(QString, serial);
    QFETCH(QString, person);
    QFETCH(QString, station);
    QFETCH(int, verdict);
    QFETCH(int, fromDay);
    QFETCH(int, toDay);

    TfrmRecords window(FStore.get(), std::make_shared<TRecordingDialogs>());
    SetControls(window, serial, person, station, verdict, fromDay, toDay);
    window.ApplyFilter();
    TRecordTableModel& model = window.Model();
    // Every page is fetched so the comparison covers all matches, not just the first page.
    while (model.canFetchMore({}))
        model.fetchMore({});

    const QDate first = QDateTime::fromMSecsSinceEpoch(FirstStartMs).date();
    static const QString Verdicts[] = {QString(), "pass", "fail", "incomplete"};
    QStringList expected;
    // Records were saved in time order and the window lists newest first, so the expected ids are
    // gathered in reverse.
    for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it) {
        const TStoredRecord r = ToStoredRecord(*it);
        const QDate day = QDateTime::fromMSecsSinceEpoch(r.StartedMs).date();
        if (r.SerialNumber.startsWith(serial) && (person.isEmpty() || r.Operator == person)
            && (station.isEmpty() || r.Station == station) && (verdict == 0 || r.Verdict == Verdicts[verdict])
            && (fromDay < 0 || (day >= first.addDays(fromDay) && day <= first.addDays(toDay))))
            expected << r.Id;
    }
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.Record(row).Record.Id;
    QCOMPARE(shown, expected);  // newest first
    QVERIFY(window.MessageText().isEmpty());
}

void TestRecords::listIsReadLazily()
{
    TfrmRecords window(FStore.get(), std::make_shared<TRecordingDialogs>());
    // A fresh window reads only its first page.
    QCOMPARE(window.Model().rowCount(), TRecordTableModel::PageSize);
    QVERIFY(window.Model().canFetchMore({}));
    window.Model().fetchMore({});
    QCOMPARE(window.Model().rowCount(), 2 * TRecordTableModel::PageSize);
    // The second page goes on where the first ended.
    QCOMPARE(window.Model().Record(TRecordTableModel::PageSize).Record.SerialNumber,
             QString::fromStdString(FRecords[RecordCount - 1 - TRecordTableModel::PageSize].Serial));
}

void TestRecords::exportReadsBack()
{
    TfrmRecords window(FStore.get(), std::make_shared<TRecordingDialogs>());
    SetControls(window, QStringLiteral("QS-A"), {}, {}, 0, -1, -1);
    window.ApplyFilter();
    const QString path = FDir.filePath(QStringLiteral("export.csv"));
    const QString problem = window.ExportCsv(path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file ends with a newline, so the split leaves an empty last element. The header is
    // compared with its newline added back.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QCOMPARE(lines.last(), QString());  // the last line ends too
    QCOMPARE(lines.first() + u'\n', QString::fromUtf8(RecordCsvHeader()));

    // What each exported record's lines must say, row by row.
    QStringList expected;
    for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it) {
        // rfind with position 0 tests for the QS-A prefix.
        if (it->Serial.rfind("QS-A", 0) != 0)
            continue;
        const QString head = QStringList{QString::fromStdString(it->Id), QString::fromStdString(it->Serial),
                                         QString::fromStdString(it->Operator), VerdictOf(*it)}
                                 .join(u'|');
        // A record with no rows still exports one line, with its row fields left empty.
        if (it->Rows.empty())
            expected << head + QStringLiteral("|||");
        for (const TVerificationRow& row : it->Rows)
            expected << head + QStringLiteral("|%1|%2|%3").arg(row.Load).arg(row.Indication).arg(row.bPass ? 1 : 0);
    }
    QStringList read;
    // The loop skips the header and the trailing empty element.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QStringList f = SplitCsvLine(lines[i]);
        QCOMPARE(f.size(), 20);
        // Fields 0, 2, 3, 6, 15, 16 and 19 are compared in the order id, serial, operator,
        // verdict, load, indication and pass flag of the expected lines.
        read << QStringList{f[0], f[2], f[3], f[6], f[15], f[16], f[19]}.join(u'|');
        // Every record of the file is the station's own, signed and whole.
        QCOMPARE(f[8], QStringLiteral("\u2713 已校验"));
        QCOMPARE(f[9], QString());
    }
    QCOMPARE(read, expected);
}

void TestRecords::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "QS-0001" << QByteArray("QS-0001");
    QTest::newRow("blank inside") << "Li Wei" << QByteArray("Li Wei");
    QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("CR LF") << "a\r\nb" << QByteArray("\"a\\r\\nb\"");
    QTest::newRow("tab") << "a\tb" << QByteArray("\"a\tb\"");
    // U+0085 is written raw as its two UTF-8 bytes, but it still forces the field into quotes.
    QTest::newRow("C1 control") << QString(QChar(u'a')) + QChar(0x85) + QChar(u'b') << QByteArray("\"a\xc2\x85" "b\"");
    // Non-ASCII text alone doesn't cause quoting.
    QTest::newRow("Chinese, UTF-8") << QStringLiteral("王军") << QByteArray("\xe7\x8e\x8b\xe5\x86\x9b");
    // The trend's rule too: a blank at either end would be lost to a
    // spreadsheet that trims fields.
    QTest::newRow("blank at the end") << "Li Wei " << QByteArray("\"Li Wei \"");
}

void TestRecords::csvField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(CsvField(text), field);
    // Each written field must split back to exactly the original text.
    QCOMPARE(SplitCsvLine(QString::fromUtf8(field)), QStringList{text});
}

void TestRecords::changedRecordIsShown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changed.sqlite"));
    // Record 1 is odd, so both of its rows fail. The replace below rewrites every "pass":false in
    // its JSON, yet only one stored row changes.
    TCalibrationRecord record = MakeRecord(1);
    {
        TSqliteRecordStore store(path);
        QCOMPARE(SaveCalibrationRecord(store, record), QString());
        QCOMPARE(SaveCalibrationRecord(store, MakeRecord(2)), QString());
    }
    {
        // Someone edits the file: a failed row made to pass.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("UPDATE calibration_records SET canonical_json = "
                                             "replace(canonical_json, '\"pass\":false', '\"pass\":true') WHERE id = ?")));
        query.addBindValue(QString::fromStdString(record.Id));
        QVERIFY(query.exec());
        QCOMPARE(query.numRowsAffected(), 1);
        // The query is released before close so the connection is no longer in use when it closes
        // and is removed.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));

    TSqliteRecordStore store(path);
    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>());
    QCOMPARE(window.Model().rowCount(), 2);
    window.OpenRow(1);  // older first: record 1
    QCOMPARE(window.Model().Record(1).Record.Id, QString::fromStdString(record.Id));
    QVERIFY2(window.IntegrityText().startsWith(QStringLiteral("\u2717 已被改动：")), qPrintable(window.IntegrityText()));
    // In the list too, not only when opened.
    const auto checkOf = [&window](int row) {
        // ColCheck holds the integrity text the list shows for each row.
        return window.Model().index(row, TRecordTableModel::ColCheck).data().toString();
    };
    QCOMPARE(checkOf(1), QStringLiteral("\u2717 已被改动"));
    QCOMPARE(checkOf(0), QStringLiteral("\u2713 已校验"));
    window.OpenRow(0);
    QCOMPARE(window.IntegrityText(), QStringLiteral("\u2713 已校验"));
    // Record 2's operator is the plain one, since 2 is not a multiple of 5.
    QVERIFY(window.RecordText().contains(QString::fromStdString(MakeRecord(2).Operator).left(4)));
    // Whitespace is removed so layout spacing in the record text doesn't affect the match on the
    // division setting of 5.
    QVERIFY(QString(window.RecordText()).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("分度值5")));
}

void TestRecords::waitingRecordsInStatusBar()
{
    QTemporaryDir dir;
    // A socket folder with no server in it: every push fails at once.
    const QString connInfo = QStringLiteral("host=%1 dbname=scales connect_timeout=2").arg(dir.path());
    TStationRecords keeper(dir.filePath(QStringLiteral("station.sqlite")), connInfo, TPushTiming{60000, 60000, 200});
    QMainWindow window;
    auto* panel = new QLabel(window.statusBar());
    window.statusBar()->addWidget(panel, 1);
    TRecordsHost host(&window, panel, &keeper, std::make_shared<TRecordingDialogs>());
    // Nothing is waiting yet, so the status text is empty.
    QCOMPARE(host.StatusText(), QString());

    for (int i = 0; i < 3; ++i)
        QCOMPARE(SaveCalibrationRecord(keeper, MakeRecord(i)), QString());
    // PushNow starts an upload attempt at once. The status text is then polled for up to 60
    // seconds until it reports the three waiting records.
    keeper.PushNow();
    QTRY_VERIFY_WITH_TIMEOUT(host.StatusText().startsWith(QStringLiteral("3 条记录待上传（")), 60000);
    // Something must sit between the parentheses, not just the bare count and empty brackets.
    QVERIFY(host.StatusText().size() > QStringLiteral("3 条记录待上传（）").size());

    host.Open();
    QVERIFY(host.Window());
    // The window opened from the host reads the same station store, so it lists the three saved
    // records.
    QCOMPARE(host.Window()->Model().rowCount(), 3);
}

SCALES_TEST_APPLICATION(TWidgetsTestApplication);
SCALES_TEST_CLASS("records", TestRecords);
#include "tst_records.moc"
