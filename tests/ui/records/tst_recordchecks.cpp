// The records window's checks as the operator sees them, against a real
// SQLite file and the real PostgreSQL the test starts: a forged record marked
// in the list of the station's file and of the line's database, a correction
// beside the record it corrects and counted once, the CSV's check, supersedes
// and note columns, local times with their offset under two zones, a name
// for every control, and a damaged station file in the status bar at start.
#include "CalibrationRecord.h"
#include "Fakes.h"
#include "PgServer.h"
#include "RecordColumns.h"
#include "RecordsHost.h"
#include "StationRecords.h"
#include "StoredCalibration.h"
#include "PostgresRecordStore.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"
#include "UniRecords.h"
#include "WidgetsTestApplication.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <ctime>

using namespace scales;

namespace {

// Record i starts i hours after this instant, so record 0 starts exactly here, which is the value
// the time-zone rows convert.
constexpr qint64 StartMs = 1767292865000;  // 2026-01-01T18:41:05Z
// Written into every record, and bound to the local key for the station login in the server test.
const QString Station = QStringLiteral("QS-3");

// Builds a complete record with one verification row and a new random id, so two calls never share
// an id. A Fail verdict makes the row's values 2515 and 15 instead of 2500 and 0, and clears its
// pass flag.
TCalibrationRecord MakeRecord(int i, TVerdict verdict = TVerdict::Pass)
{
    TCalibrationRecord r;
    r.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // For example, i = 5 gives QV24121005.
    r.Serial = "QV2412" + std::to_string(1000 + i);
    r.Operator = "李伟";
    r.Station = Station.toStdString();
    r.ConsoleVersion = "1.0";
    // The record ends one minute after it starts. Zero and span are timed 2 s and 3 s after the
    // start.
    r.StartUtcMs = StartMs + qint64(i) * 3600000;
    r.EndUtcMs = r.StartUtcMs + 60000;
    r.Port = "/dev/ttyUSB0";
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, r.StartUtcMs + 2000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, r.StartUtcMs + 3000, true, true};
    const bool bPass = verdict == TVerdict::Pass;
    TVerificationRow row{TRowKind::Up, 0, 2500, bPass ? 2500 : 2515, bPass ? 0 : 15, {5, 1}, bPass,
                         r.StartUtcMs + 10000, 1000, 2100};
    r.Rows.push_back(row);
    r.bComplete = true;
    r.Verdict = verdict;
    return r;
}

QString CheckOf(TfrmRecords& window, int row)
{
    // The display text of the check column for a model row.
    return window.Model().index(row, TRecordTableModel::ColCheck).data().toString();
}

// Finds a record's row by id, so no sort order is assumed. Returns -1 if the id is absent.
int RowOf(TfrmRecords& window, const std::string& id)
{
    for (int row = 0; row < window.Model().rowCount(); ++row)
        if (window.Model().Record(row).Record.Id == QString::fromStdString(id))
            return row;
    return -1;
}

// A row's columns written over behind the store's back.
bool Overwrite(const QString& path, const TStoredRecord& r, const QString& rowSha256)
{
    bool bOk = false;
    {
        // Uses its own named connection, so the store's connection is not touched. The inner block
        // ends db before removeDatabase, which needs no live handle.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forge"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE calibration_records SET verdict = ?, canonical_json = ?, json_sha256 = ?, "
                                     "row_sha256 = ?, signature = ?, public_key = ? WHERE id = ?"));
            for (const QVariant& v : {QVariant(r.Verdict), QVariant(r.CanonicalJson), QVariant(r.Sha256),
                                      QVariant(rowSha256), QVariant(r.Signature), QVariant(r.PublicKey), QVariant(r.Id)})
                q.addBindValue(v.toString().isEmpty() && v.typeId() == QMetaType::QString
                                   ? QVariant(QMetaType::fromType<QString>())
                                   : v);
            // Succeeds only when exactly one row with this id changed.
            bOk = q.exec() && q.numRowsAffected() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forge"));
    return bOk;
}

// Splits a CSV line of RecordCsv (no field here holds a comma or quote).
QStringList Fields(const QByteArray& line)
{
    return QString::fromUtf8(line).split(u',');
}

// tzset makes the C library reread TZ, so this process's local-time conversions follow the new
// zone.
void SetZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class TestRecordChecks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stationFileForgery_data();
    void stationFileForgery();
    void lineViewMarksForgedServerRow();
    void correctionShownWithItsRecord();
    void timesCarryTheirOffset_data();
    void timesCarryTheirOffset();
    void everyControlNamed();
    void damagedFileInStatusAtStart_data();
    void damagedFileInStatusAtStart();

private:
    // A new empty directory for each test's files, removed in cleanup.
    std::unique_ptr<QTemporaryDir> FDir;
    // Together with bHadZone, records whether TZ was set before the test and its value, so cleanup
    // can restore it or unset it.
    QByteArray FZone;
    bool bHadZone = false;
};

void TestRecordChecks::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    bHadZone = qEnvironmentVariableIsSet("TZ");
    FZone = qgetenv("TZ");
}

void TestRecordChecks::cleanup()
{
    FDir.reset();
    // Restores a zone that was set, or unsets TZ. tzset runs either way, so later tests convert in
    // the original zone.
    if (bHadZone)
        SetZone(FZone);
    else {
        qunsetenv("TZ");
        tzset();
    }
}

void TestRecordChecks::stationFileForgery_data()
{
    // 0 puts in the passed record's canonical JSON and verdict. 1 changes only the verdict column.
    // 2 also re-signs with another key. Any other value clears the key and signature.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    // Whatever a forger recomputes (both digests are unkeyed), the
    // signature or the columns give it away.
    QTest::newRow("fail made pass, digests recomputed") << 0 << QStringLiteral("\u2717 已被改动");
    QTest::newRow("verdict column, row digest recomputed") << 1 << QStringLiteral("\u2717 已被改动");
    QTest::newRow("signed again by another key") << 2 << QStringLiteral("\u2717 已被改动");
    // Without a signature the row is shown as unsigned, not as changed.
    QTest::newRow("signature taken away") << 3 << QStringLiteral("? 未签名");
}

void TestRecordChecks::stationFileForgery()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const QString path = FDir->filePath(QStringLiteral("records.sqlite"));
    // The record to be altered, saved as a fail.
    const TCalibrationRecord failed = MakeRecord(1, TVerdict::Fail);
    TStoredRecord forged;
    {
        TSqliteRecordStore store(path);
        QCOMPARE(SaveCalibrationRecord(store, MakeRecord(0)), QString());
        QCOMPARE(SaveCalibrationRecord(store, failed), QString());
        // Takes the stored form as written, signature and digests included. The store closes at
        // the block's end, before the file is changed beneath it.
        forged = store.Fetch(QString::fromStdString(failed.Id))->Record;
    }
    // The same record made a pass, whose canonical JSON kinds 0 and 2 write in.
    TCalibrationRecord passed = failed;
    passed.Verdict = TVerdict::Pass;
    passed.Rows[0].bPass = true;
    // A second key in the temp directory, separate from the store's own.
    const TStationKey other = TStationKey::LoadOrCreate(FDir->filePath(QStringLiteral("other.key")));
    switch (kind) {
    case 0:
        forged.CanonicalJson = QByteArray::fromStdString(passed.CanonicalJson());
        forged.Verdict = QStringLiteral("pass");
        break;
    case 1:
        forged.Verdict = QStringLiteral("pass");
        break;
    case 2:
        forged.CanonicalJson = QByteArray::fromStdString(passed.CanonicalJson());
        forged.Verdict = QStringLiteral("pass");
        forged.PublicKey = other.PublicKeyHex();
        forged.Signature = other.SignHex(forged.CanonicalJson);
        break;
    default:
        forged.PublicKey.clear();
        forged.Signature.clear();
        break;
    }
    // In every kind both the JSON digest and the row digest are recomputed, so only the signature
    // or the columns' agreement can expose the change.
    forged.Sha256 = Sha256Hex(forged.CanonicalJson);
    QVERIFY(Overwrite(path, forged, RowDigest(forged)));

    TSqliteRecordStore store(path);
    // Reopened over the altered file.
    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>());
    QCOMPARE(window.Model().rowCount(), 2);
    const int row = RowOf(window, failed.Id);
    QCOMPARE(CheckOf(window, row), shown);
    // The other of the two rows, found as 1 - row, still shows the verified mark.
    QCOMPARE(CheckOf(window, 1 - row), QStringLiteral("\u2713 已校验"));
    // The reason is the row's tooltip and the opened record's line.
    window.OpenRow(row);
    QVERIFY2(window.IntegrityText().startsWith(shown), qPrintable(window.IntegrityText()));
    // For the changed kinds the verdict cell must also carry a reason tooltip. The unsigned kind
    // is not checked for one.
    if (kind != 3)
        QVERIFY(!window.Model().index(row, TRecordTableModel::ColVerdict).data(Qt::ToolTipRole).toString().isEmpty());
}

void TestRecordChecks::lineViewMarksForgedServerRow()
{
    TPgServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    const QString db = QStringLiteral("line");
    QVERIFY(server.CreateDatabase(db));
    // Loads the records schema from the file RECORDS_SQL names.
    QVERIFY2(server.RunFile(db, QStringLiteral(RECORDS_SQL)), qPrintable(server.Error()));
    TSqliteRecordStore own(FDir->filePath(QStringLiteral("records.sqlite")));
    // One station login and one quality login, with the station's name bound to the public key of
    // the local store.
    QVERIFY2(server.Psql(db, QStringLiteral("CREATE ROLE station07 LOGIN IN ROLE scales_station;"
                                            "CREATE ROLE quality01 LOGIN IN ROLE scales_quality;"
                                            "INSERT INTO station_logins VALUES ('station07', '%1', '%2');")
                                 .arg(Station, own.Key().PublicKeyHex())),
             qPrintable(server.Error()));

    // Three records pushed by the station, as its outbox sends them.
    QList<TRecordRow> rows;
    // Three records, the middle one a fail, each digested and signed with the local key.
    for (int i = 0; i < 3; ++i) {
        TStoredRecord r = ToStoredRecord(MakeRecord(i, i == 1 ? TVerdict::Fail : TVerdict::Pass));
        r.Sha256 = Sha256Hex(r.CanonicalJson);
        r.PublicKey = own.Key().PublicKeyHex();
        r.Signature = own.Key().SignHex(r.CanonicalJson);
        rows.append({r, RowDigest(r)});
    }
    TPostgresRecordStore station(server.ConnInfo(db, QStringLiteral("station07")));
    // Appended through the station login, and all three are accepted.
    QCOMPARE(station.Append(rows).Added, 3);
    // The failed one made a pass by someone past the database's rules.
    QVERIFY2(server.Psql(db, QStringLiteral("UPDATE calibration_records SET verdict = 'pass' WHERE id = '%1';")
                                 .arg(rows[1].Record.Id)),
             qPrintable(server.Error()));

    // The line's records are read back through the quality login.
    TPostgresRecordStore line(server.ConnInfo(db, QStringLiteral("quality01")));
    TRecordSources sources;
    sources.Line = &line;
    sources.PublicKey = own.Key().PublicKeyHex();
    // Opens on the station's own file. Source index 1 is the line's database.
    TfrmRecords window(&own, std::make_shared<TRecordingDialogs>(), nullptr, sources);
    QVERIFY(!window.SourceBox()->isHidden());
    QCOMPARE(window.Model().rowCount(), 0);  // the station's own file holds none
    window.SourceBox()->setCurrentIndex(1);
    // The box index and SetSource are both set, so the model loads the line's rows.
    window.SetSource(1);
    QCOMPARE(window.Model().rowCount(), 3);
    // No message: loading succeeds despite the altered row.
    QVERIFY(window.MessageText().isEmpty());
    const int forged = RowOf(window, rows[1].Record.Id.toStdString());
    for (int row = 0; row < 3; ++row)
        QCOMPARE(CheckOf(window, row), row == forged ? QStringLiteral("\u2717 已被改动") : QStringLiteral("\u2713 已校验"));
    window.OpenRow(forged);
    // With the reason: here the row no longer matches its digest.
    QVERIFY2(window.IntegrityText().startsWith(QStringLiteral("\u2717 已被改动：记录的列")), qPrintable(window.IntegrityText()));
    // The key the administrator registers, to be copied from the window.
    QCOMPARE(window.KeyEdit()->text(), own.Key().PublicKeyHex());
    QVERIFY(window.KeyEdit()->isReadOnly());
}

void TestRecordChecks::correctionShownWithItsRecord()
{
    TSqliteRecordStore store(FDir->filePath(QStringLiteral("records.sqlite")));
    const TCalibrationRecord first = MakeRecord(0, TVerdict::Fail);
    // The correction is a copy under a new id that names the first record in Supersedes and
    // carries a note.
    TCalibrationRecord correction = first;
    correction.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    correction.Supersedes = first.Id;
    correction.Note = "砝码放错，重新记录";
    const TCalibrationRecord other = MakeRecord(5);
    for (const TCalibrationRecord& r : {first, correction, other})
        QCOMPARE(SaveCalibrationRecord(store, r), QString());

    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>());
    QCOMPARE(window.Model().rowCount(), 3);
    // Two modules: the corrected record is no second one.
    QCOMPARE(window.CountText(), QStringLiteral("共 2 条记录（另有 1 条已被更正）"));
    const int a = RowOf(window, first.Id);
    const int b = RowOf(window, correction.Id);
    QCOMPARE(qAbs(a - b), 1);  // side by side
    const auto correctionOf = [&window](int row) {
        return window.Model().index(row, TRecordTableModel::ColCorrection).data().toString();
    };
    // Ids show their first 8 characters. The corrected row names its correction, and the
    // correction names the row it replaces.
    QCOMPARE(correctionOf(a), QStringLiteral("已更正（由 %1）").arg(QString::fromStdString(correction.Id).left(8)));
    QCOMPARE(correctionOf(b), QStringLiteral("更正 %1").arg(QString::fromStdString(first.Id).left(8)));
    QCOMPARE(correctionOf(RowOf(window, other.Id)), QString());
    window.OpenRow(a);
    QVERIFY(window.IntegrityText().contains(QString::fromStdString(correction.Id)));

    // The CSV says the same: supersedes, superseded_by and the note.
    const QString path = FDir->filePath(QStringLiteral("export.csv"));
    QCOMPARE(window.ExportCsv(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A trailing newline leaves an empty last element, which the loop skips.
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QStringList header = Fields(lines[0]);
    const qsizetype id = header.indexOf(QStringLiteral("record_id"));
    const qsizetype supersedes = header.indexOf(QStringLiteral("supersedes"));
    const qsizetype supersededBy = header.indexOf(QStringLiteral("superseded_by"));
    const qsizetype note = header.indexOf(QStringLiteral("note"));
    const qsizetype check = header.indexOf(QStringLiteral("check"));
    // Each index must be greater than 0: the column was found and is not the first one.
    QVERIFY(supersedes > 0 && supersededBy > 0 && note > 0 && check > 0);
    // Counts rows with an empty superseded_by. The correction and the other record give 2, and the
    // corrected first record is left out.
    int modules = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = Fields(lines[i]);
        // Every exported row carries the verified mark.
        QCOMPARE(f[check], QStringLiteral("\u2713 已校验"));
        if (f[supersededBy].isEmpty())
            ++modules;
        if (f[id] == QString::fromStdString(first.Id)) {
            QCOMPARE(f[supersededBy], QString::fromStdString(correction.Id));
        } else if (f[id] == QString::fromStdString(correction.Id)) {
            QCOMPARE(f[supersedes], QString::fromStdString(first.Id));
            QCOMPARE(f[note], QString::fromStdString(correction.Note));
        } else {
            QCOMPARE(f[supersedes], QString());
        }
    }
    QCOMPARE(modules, 2);
}

void TestRecordChecks::timesCarryTheirOffset_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("shown");
    // 18:41:05 UTC plus eight hours crosses midnight, so the shown day is one later. New York's
    // row is five hours behind and stays on the same day.
    QTest::newRow("Shanghai: the next day") << QByteArray("Asia/Shanghai") << QStringLiteral("2026-01-02 02:41:05 +08:00");
    QTest::newRow("New York") << QByteArray("America/New_York") << QStringLiteral("2026-01-01 13:41:05 -05:00");
}

void TestRecordChecks::timesCarryTheirOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, shown);
    // Set before the store and window exist, so both the table and the CSV use this zone.
    SetZone(zone);
    TSqliteRecordStore store(FDir->filePath(QStringLiteral("records.sqlite")));
    QCOMPARE(SaveCalibrationRecord(store, MakeRecord(0)), QString());
    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>());
    QCOMPARE(window.Model().index(0, TRecordTableModel::ColTime).data().toString(), shown);
    const QString path = FDir->filePath(QStringLiteral("export.csv"));
    QCOMPARE(window.ExportCsv(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The CSV's started column holds the same text as the table, offset included.
    QCOMPARE(Fields(lines[1])[Fields(lines[0]).indexOf(QStringLiteral("started"))], shown);
}

void TestRecordChecks::everyControlNamed()
{
    TSqliteRecordStore store(FDir->filePath(QStringLiteral("records.sqlite")));
    QCOMPARE(SaveCalibrationRecord(store, MakeRecord(0)), QString());
    TRecordSources sources;
    sources.Line = &store;  // any store: the line's controls are there
    sources.PublicKey = store.Key().PublicKeyHex();
    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>(), nullptr, sources);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A row is opened before the scan, so the controls that show a record are checked as well.
    window.OpenRow(0);

    QStringList unnamed;
    int controls = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Only focusable, visible widgets count as controls.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
            continue;
        // The parts of a compound control are named by it.
        bool bPart = false;
        // Walks up to the window. Any spin box, combo box or scroll area above the widget marks it
        // as an inner part.
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            bPart = bPart || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
                    qobject_cast<QAbstractScrollArea*>(p);
        if (bPart)
            continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // A widget without an interface, or with a blank name after trimming, is listed by object
        // name and class in the failure text.
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
    }
    // At least 12 controls must be counted, so a scan that finds nothing cannot pass.
    QVERIFY(controls >= 12);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QStringLiteral("grdRecords")));
    // The records grid must present itself as a table, and the window's name must be its title.
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name), window.windowTitle());
}

void TestRecordChecks::damagedFileInStatusAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("bServer");
    QTest::newRow("cut in half, no server") << "cut" << false;
    QTest::newRow("garbage over the header, no server") << "header" << false;
    QTest::newRow("cut in half, a server set") << "cut" << true;
}

void TestRecordChecks::damagedFileInStatusAtStart()
{
    QFETCH(QString, damage);
    QFETCH(bool, bServer);
    const QString path = FDir->filePath(QStringLiteral("station.sqlite"));
    {
        // The store closes at the block's end, before the file is damaged.
        TSqliteRecordStore store(path);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(SaveCalibrationRecord(store, MakeRecord(i)), QString());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (damage == QLatin1String("cut")) {
        // Truncated to half its size.
        QVERIFY(file.resize(file.size() / 2));
    } else {
        // Writes 512 bytes of 0xA5 from offset 0, over the SQLite file header.
        QVERIFY(file.write(QByteArray(512, '\xA5')) == 512);
    }
    file.close();

    // No server at the socket folder: nothing answers, nothing hides the file's state.
    const QString connInfo = bServer ? QStringLiteral("host=%1 dbname=scales connect_timeout=2").arg(FDir->path()) : QString();
    // Only the third row gives the keeper a connection string, aimed at the temp directory as its
    // host.
    TStationRecords keeper(path, connInfo, TPushTiming{60000, 60000, 200});
    QMainWindow main;
    auto* panel = new QLabel(main.statusBar());
    main.statusBar()->addWidget(panel, 1);
    TRecordsHost host(&main, panel, &keeper, std::make_shared<TRecordingDialogs>());
    // The read failure is shown in the status bar at start, with or without a server.
    QVERIFY2(host.StatusText().startsWith(QStringLiteral("记录文件无法读取：")), qPrintable(host.StatusText()));
    // The upload status names the file as a local problem.
    QVERIFY(keeper.UploadStatus().LocalProblem.contains(QStringLiteral("station.sqlite")));
}

SCALES_TEST_APPLICATION(TWidgetsTestApplication);
SCALES_TEST_CLASS("recordchecks", TestRecordChecks);
#include "tst_recordchecks.moc"
