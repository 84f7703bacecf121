// A stored record's PDF report saved again from the records window, against
// a real SQLite file and read back with pdftotext: a sound record, a record
// changed behind the console's back, a target that cannot be written, and
// the default file name.
#include "CalibrationRecord.h"
#include "Fakes.h"
#include "PdfText.h"
#include "StoredCalibration.h"
#include "RecordText.h"
#include "ReportFolder.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"
#include "UniRecords.h"
#include "WidgetsTestApplication.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace scales;

namespace {

constexpr qint64 StartMs = 1797400000000;  // December 2026

// Each call draws a new random id, so every record made is distinct. A None verdict gives an
// incomplete record with no verification rows. Pass gives one row with bPass true and a zero
// fourth field. Fail gives one row with bPass false, where the third and fourth fields are 5015
// and 15 instead of 5000 and 0.
TCalibrationRecord MakeRecord(const std::string& serial, TVerdict verdict)
{
    TCalibrationRecord r;
    r.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    r.Serial = serial;
    r.Operator = "Li Wei";
    r.Station = "bench-1";
    r.ConsoleVersion = "1.0";
    r.StartUtcMs = StartMs;
    r.EndUtcMs = StartMs + 60000;
    r.Port = "/dev/ttyUSB0";
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Settings = {{TCalibrationCommand::SetDivision, 5, TAckResult::Ok, StartMs + 1000}};
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, StartMs + 2000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, StartMs + 3000, true, true};
    // Completeness is derived from the verdict, so only a None verdict yields a record without
    // rows.
    r.bComplete = verdict != TVerdict::None;
    if (r.bComplete) {
        const bool bPass = verdict == TVerdict::Pass;
        r.Rows.push_back({TRowKind::Up, 0, 5000, bPass ? 5000 : 5015, bPass ? 0 : 15, {5, 1}, bPass,
                          StartMs + 10000, 1000, 2100});
    }
    r.Verdict = verdict;
    return r;
}

// Changes the stored JSON of record id as someone with the file could: by
// default a failed row made to pass.
bool Tamper(const QString& path, const std::string& id,
            const QString& json = QStringLiteral("replace(canonical_json, '\"pass\":false', '\"pass\":true')"))
{
    // bDone stays false unless the statement prepares, runs and changes exactly one row. A missing
    // id or a file that won't open therefore returns false.
    bool bDone = false;
    {
        // A separately named connection keeps this edit apart from any connection the store holds.
        // The inner block destroys db and query before removeDatabase runs, which Qt needs in
        // order to drop the connection without warnings.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // The json argument is pasted into the SQL text as an expression, not bound as a
            // value. That lets callers pass either the default replace() call or a quoted literal.
            // Only the id is bound.
            bDone = query.prepare(QStringLiteral("UPDATE calibration_records SET canonical_json = %1 WHERE id = ?")
                                      .arg(json));
            query.addBindValue(QString::fromStdString(id));
            // A count of exactly 1 also shows that the id matched a stored row.
            bDone = bDone && query.exec() && query.numRowsAffected() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    return bDone;
}

}  // namespace

// init gives each test a fresh temporary folder, a fresh dialogs fake and its own config home.
// cleanup tears things down in reverse of their dependencies.
class TestRecordReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savedFromWindow_data();
    void savedFromWindow();
    void changedRecordSaysSo();
    void unwritableTarget();
    void unreadableRecord();
    void byKeyboard();
    void fileName_data();
    void fileName();

private:
    // Stores record, opens the window on the store with its one row open.
    void OpenWith(const TCalibrationRecord& record);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TSqliteRecordStore> FStore;
    // This is shared with the window. Tests set SavePath before a click, then read Errors and
    // Suggestions to see what the window asked and reported.
    std::shared_ptr<TRecordingDialogs> FDialogs;
    // The window is built on FStore.get(), a raw pointer, so it must be destroyed before the
    // store.
    std::unique_ptr<TfrmRecords> FWindow;
};

void TestRecordReport::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FDialogs = std::make_shared<TRecordingDialogs>();
    // Sending XDG_CONFIG_HOME into the temporary folder keeps remembered settings, such as the
    // report folder savedFromWindow checks, from carrying over between tests or from the real
    // user's configuration.
    qputenv("XDG_CONFIG_HOME", FDir->filePath(QStringLiteral("config")).toUtf8());
}

void TestRecordReport::cleanup()
{
    // The window goes first because it points into the store, and the store goes before the folder
    // that holds its SQLite file.
    FWindow.reset();
    FStore.reset();
    FDir.reset();
}

void TestRecordReport::OpenWith(const TCalibrationRecord& record)
{
    // The record is written through a short-lived store that closes at the end of its block,
    // before the window's store opens the same file.
    const QString path = FDir->filePath(QStringLiteral("records.sqlite"));
    {
        TSqliteRecordStore store(path);
        // An empty string from SaveCalibrationRecord means the save succeeded.
        QCOMPARE(SaveCalibrationRecord(store, record), QString());
    }
    FStore = std::make_unique<TSqliteRecordStore>(path);
    FWindow = std::make_unique<TfrmRecords>(FStore.get(), FDialogs);
    QCOMPARE(FWindow->Model().rowCount(), 1);
    // The Save button stays disabled until OpenRow opens the single row.
    QVERIFY(!FWindow->SaveReportButton()->isEnabled());  // nothing open yet
    FWindow->OpenRow(0);
    QVERIFY(FWindow->SaveReportButton()->isEnabled());
}

void TestRecordReport::savedFromWindow_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("name");
    QTest::newRow("pass") << int(TVerdict::Pass) << "结论合格";
    QTest::newRow("fail") << int(TVerdict::Fail) << "结论不合格";
    QTest::newRow("ended early") << int(TVerdict::None) << "结论未完成";
}

void TestRecordReport::savedFromWindow()
{
    QFETCH(int, verdict);
    QFETCH(QString, name);
    const TCalibrationRecord record = MakeRecord("QS-2412-0387", TVerdict(verdict));
    OpenWith(record);
    const QString pdf = FDir->filePath(QStringLiteral("report.pdf"));
    FDialogs->SavePath = pdf;
    // Proposed where no report was saved yet, then in the folder last used.
    const QString fileName = ReportFileName(ToStoredRecord(record));
    // This path is computed before any save, when no report folder is remembered yet. It must lie
    // outside the temporary folder, and the first click must suggest exactly this path.
    const QString first = ProposedReportPath(fileName);
    QVERIFY(!first.startsWith(FDir->path()));
    // The fake dialog answers with SavePath, so this click writes the PDF to report.pdf.
    FWindow->SaveReportButton()->click();

    QVERIFY2(FDialogs->Errors.isEmpty(), qPrintable(FDialogs->Errors.join(u'\n')));
    QCOMPARE(FDialogs->Suggestions, QStringList{first});
    // After a successful save, ReportFolder returns the folder the PDF went to. The second click
    // then proposes the same file name inside that folder.
    QCOMPARE(ReportFolder(), FDir->path());
    FWindow->SaveReportButton()->click();
    QCOMPARE(FDialogs->Suggestions.last(), FDir->filePath(fileName));
    // Both clicks write to the same path, so this reads the second save's output.
    const QString report = PdfText(pdf);
    QVERIFY2(report.contains(QString::fromStdString(record.Id)), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("QS-2412-0387")));
    QVERIFY2(Squeezed(report).contains(name), qPrintable(report));
    // The verdict must appear only as the expected name from the data row, never as VerdictName's
    // text in parentheses.
    QVERIFY(!report.contains(QStringLiteral("(%1)").arg(QLatin1String(VerdictName(TVerdict(verdict))))));
    // A sound record must not carry the marker that changedRecordSaysSo requires from a tampered
    // one.
    QVERIFY(!report.contains(QStringLiteral("记录已被改动")));
    // A long digest may wrap at the page's edge.
    QVERIFY(Squeezed(report)
                .contains(QString::fromStdString(record.Sha256())));
}

// The saving store is scoped so it closes before Tamper edits the file. Default Tamper flips
// "pass":false to "pass":true, and the Fail record's one failing row gives that text something to
// match.
void TestRecordReport::changedRecordSaysSo()
{
    const TCalibrationRecord record = MakeRecord("QS-2412-0388", TVerdict::Fail);
    {
        TSqliteRecordStore store(FDir->filePath(QStringLiteral("records.sqlite")));
        QCOMPARE(SaveCalibrationRecord(store, record), QString());
    }
    QVERIFY(Tamper(FDir->filePath(QStringLiteral("records.sqlite")), record.Id));
    FStore = std::make_unique<TSqliteRecordStore>(FDir->filePath(QStringLiteral("records.sqlite")));
    FWindow = std::make_unique<TfrmRecords>(FStore.get(), FDialogs);
    FWindow->OpenRow(0);
    // The window must flag the record as changed once it is opened, before any report is saved.
    QVERIFY2(FWindow->IntegrityText().startsWith(QStringLiteral("\u2717 已被改动：")), qPrintable(FWindow->IntegrityText()));

    const QString pdf = FDir->filePath(QStringLiteral("changed.pdf"));
    FDialogs->SavePath = pdf;
    FWindow->SaveReportButton()->click();
    // A changed record still yields a report without any error, and the report carries the marker
    // along with the record id.
    QVERIFY2(FDialogs->Errors.isEmpty(), qPrintable(FDialogs->Errors.join(u'\n')));
    const QString report = PdfText(pdf);
    QVERIFY2(report.contains(QStringLiteral("记录已被改动")), qPrintable(report));
    QVERIFY(report.contains(QString::fromStdString(record.Id)));
}

void TestRecordReport::unwritableTarget()
{
    OpenWith(MakeRecord("QS-2412-0389", TVerdict::Pass));
    // A folder that is a plain file stops root as well as anyone.
    const QString blocker = FDir->filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A path beneath a plain file can't be created whatever the user's rights, so the failure
    // doesn't depend on permissions.
    const QString pdf = blocker + QStringLiteral("/report.pdf");
    FDialogs->SavePath = pdf;
    FWindow->SaveReportButton()->click();

    QCOMPARE(FDialogs->Errors.size(), 1);
    const QString error = FDialogs->Errors.first();
    QVERIFY2(error.contains(pdf), qPrintable(error));
    // The error text must continue at least two characters past the path, so a message that is
    // only the path fails this check.
    QVERIFY2(error.size() > error.indexOf(pdf) + pdf.size() + 2, qPrintable(error));  // the reason follows
    QVERIFY(!QFile::exists(pdf));
    // No PDF and no partial file matching *.pdf*, hidden ones included, may be left in the folder
    // after the failure.
    QCOMPARE(QDir(FDir->path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden), QStringList());
}

// JSON that no longer reads as a record: no report to stand for it.
void TestRecordReport::unreadableRecord()
{
    const TCalibrationRecord record = MakeRecord("QS-2412-0391", TVerdict::Pass);
    OpenWith(record);
    // The window and its store are dropped so nothing else holds the file open while Tamper
    // rewrites it.
    FWindow.reset();
    FStore.reset();
    // The whole JSON is replaced by a cut-off object text that can't be parsed.
    QVERIFY(Tamper(FDir->filePath(QStringLiteral("records.sqlite")), record.Id, QStringLiteral("'{\"id\":'")));
    FStore = std::make_unique<TSqliteRecordStore>(FDir->filePath(QStringLiteral("records.sqlite")));
    FWindow = std::make_unique<TfrmRecords>(FStore.get(), FDialogs);
    FWindow->OpenRow(0);
    const QString pdf = FDir->filePath(QStringLiteral("report.pdf"));
    FDialogs->SavePath = pdf;
    FWindow->SaveReportButton()->click();

    QCOMPARE(FDialogs->Errors.size(), 1);
    QVERIFY2(FDialogs->Errors.first().startsWith(QStringLiteral("记录内容无法读取：")), qPrintable(FDialogs->Errors.first()));
    // The error comes before the save dialog, so no path was ever suggested.
    QVERIFY(FDialogs->Suggestions.isEmpty());  // not asked where
    QVERIFY(!QFile::exists(pdf));
}

void TestRecordReport::byKeyboard()
{
    const TCalibrationRecord record = MakeRecord("QS-2412-0390", TVerdict::Pass);
    OpenWith(record);
    FWindow->show();
    // Key clicks and window shortcuts only reach widgets in an active window, so the test waits
    // for activation first.
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));

    // The button is in the Tab chain and Space presses it.
    FWindow->SaveReportButton()->setFocus();
    QVERIFY(FWindow->SaveReportButton()->focusPolicy() & Qt::TabFocus);
    const QString first = FDir->filePath(QStringLiteral("space.pdf"));
    FDialogs->SavePath = first;
    QTest::keyClick(FWindow->SaveReportButton(), Qt::Key_Space);
    QVERIFY(PdfText(first).contains(QString::fromStdString(record.Id)));

    // Ctrl+S from anywhere in the window.
    const QString second = FDir->filePath(QStringLiteral("shortcut.pdf"));
    FDialogs->SavePath = second;
    // QKeySequence::Save resolves to the platform's save binding. The shortcut is sent to the
    // window rather than the button, so it must work from any focused widget.
    QTest::keySequence(FWindow.get(), QKeySequence::Save);
    QVERIFY(PdfText(second).contains(QString::fromStdString(record.Id)));
    QVERIFY(FDialogs->Errors.isEmpty());

    // A new filter closes the record: the shortcut then asks nothing.
    FWindow->ApplyFilter();
    QVERIFY(!FWindow->SaveReportButton()->isEnabled());
    QTest::keySequence(FWindow.get(), QKeySequence::Save);
    // After ApplyFilter disables the button, the shortcut reaches no dialog. Suggestions stays at
    // the two entries from the earlier saves.
    QCOMPARE(FDialogs->Suggestions.size(), 2);
}

void TestRecordReport::fileName_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("start");  // what the name begins with
    QTest::newRow("plain") << "QS-2412-0387" << "QS-2412-0387_";
    // Slashes become underscores first, giving ".._.._etc_passwd". Then the leading dots are
    // dropped, leaving "_.._etc_passwd".
    QTest::newRow("slashes") << "../../etc/passwd" << "_.._etc_passwd_";
    QTest::newRow("leading dots") << "...hidden" << "hidden_";
    // Each of newline, tab, NUL, DEL and U+0085 becomes one underscore, so "a\nb\tc" followed by
    // the three others and "d" gives "a_b_c___d".
    QTest::newRow("controls") << QStringLiteral("a\nb\tc") + QChar(0) + QChar(0x7f) + QChar(0x85) + u'd'
                              << "a_b_c___d_";
    QTest::newRow("empty") << "" << "record_";
    QTest::newRow("only dots") << ".." << "record_";
    QTest::newRow("Chinese kept") << QStringLiteral("秤-七号") << QStringLiteral("秤-七号_");
    // The serial part is cut to 64 characters before the underscore and time stamp are added.
    QTest::newRow("10,000 characters") << QString(10000, u'x') << QString(64, u'x') + u'_';
    // An emoji across the cut: no half of it is left.
    QTest::newRow("pair at the cut") << QString(63, u'x') + QStringLiteral("😀tail") << QString(63, u'x') + u'_';
}

void TestRecordReport::fileName()
{
    QFETCH(QString, serial);
    QFETCH(QString, start);
    TStoredRecord record;
    record.SerialNumber = serial;
    record.StartedMs = StartMs;
    const QString name = ReportFileName(record);
    // The stamp is built in local time, so the expected name follows the machine's time zone just
    // as ReportFileName's does.
    const QString time = QDateTime::fromMSecsSinceEpoch(StartMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));  // local
    QCOMPARE(name, start + time + QStringLiteral(".pdf"));
    // The limit is on UTF-8 bytes, not characters, because characters such as the Chinese case
    // take three bytes each.
    QVERIFY(name.toUtf8().size() <= 255);
}

SCALES_TEST_APPLICATION(TWidgetsTestApplication);
SCALES_TEST_CLASS("recordreport", TestRecordReport);
#include "tst_recordreport.moc"
