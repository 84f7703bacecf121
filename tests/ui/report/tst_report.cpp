// The report read back as an inspector reads it: every field of an OIML
// R 76-2 test report in the PDF (pdftotext) and on the records window's
// page, in Chinese and with the English module; local time with its offset
// under two time zones in the report, the window and the CSV; the PDF's
// text layer giving back every Chinese character the program writes; a long
// report's pages cut between table rows; eccentricity by position.
#include "CalibrationRecord.h"
#include "CalibrationTexts.h"
#include "Fakes.h"
#include "LocalTime.h"
#include "PdfText.h"
#include "RecordCsv.h"
#include "StoredCalibration.h"
#include "Report.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"
#include "UniRecords.h"
#include "WidgetsTestApplication.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUuid>

#include <ctime>

using namespace scales;

namespace {

constexpr qint64 StartMs = 1797532865000;  // 2026-12-17 18:41:05 UTC

TVerificationRow Row(TRowKind kind, std::int64_t load, std::int32_t indication, TMpe mpe, int corner = 0)
{
    TVerificationRow r;
    r.Kind = kind;
    r.Corner = corner;
    r.Load = load;
    r.Indication = indication;
    r.Error = indication - load;
    r.Mpe = mpe;
    r.bPass = mpe.Admits(r.Error);
    r.CaptureUtcMs = StartMs + 60000;
    r.SpreadMilliE = 200;
    r.StableMs = 2100;
    return r;
}

// A verification of a 15 kg / 5 g module as the simulated one gives it.
TCalibrationRecord FullRecord()
{
    TCalibrationRecord r;
    r.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    r.Serial = "QS-2412-0387";
    r.Operator = "王工";
    r.Station = "bench-1";
    r.ConsoleVersion = "1.0";
    r.StartUtcMs = StartMs;
    r.EndUtcMs = StartMs + 900000;
    r.Port = "/dev/ttyUSB0";
    r.Range = TScaleRange::Single(5, 15000);
    r.Filter = 3;
    r.Maker = "Quorvane";
    r.Model = "QS-15";
    r.StartDeciCelsius = 215;
    r.EndDeciCelsius = 223;
    r.WeightSet = TWeightSetUsed{"WS-01", TWeightClass::M1, "JL2026-0415", "2027-06-30"};
    r.Settings = {{TCalibrationCommand::SetDivision, 5, TAckResult::Ok, StartMs + 1000}};
    r.Zero = {0, 300, 0, TAckResult::Ok, 1, StartMs + 2000, true, true};
    r.Span = {15000, 15270, 15000, TAckResult::Ok, 1, StartMs + 3000, true, true};
    const TMpe half{5, 1}, one{5, 2}, oneHalf{5, 3};
    r.Rows = {Row(TRowKind::Up, 100, 100, half), Row(TRowKind::Up, 7500, 7505, one),
              Row(TRowKind::Up, 15000, 15005, oneHalf), Row(TRowKind::Down, 7500, 7505, one),
              Row(TRowKind::ZeroReturn, 0, 0, half), Row(TRowKind::Repeat, 7500, 7505, one),
              Row(TRowKind::Repeat, 7500, 7500, one), Row(TRowKind::Repeat, 7500, 7505, one),
              Row(TRowKind::Corner, 5000, 5000, one, 0), Row(TRowKind::Corner, 5000, 5005, one, 1),
              Row(TRowKind::Corner, 5000, 5000, one, 2), Row(TRowKind::Corner, 5000, 4995, one, 3),
              Row(TRowKind::Corner, 5000, 5000, one, 4)};
    r.Rows[1].Pieces = {{5'000'000, 1}, {2'000'000, 1}, {500'000, 1}};
    r.Rows[1].BeforeRounding = TBeforeRounding{1500, 6000, 5500};
    r.Rows[1].bPass = false;  // on Ec
    r.ZeroBeforeRounding = TChangePointResult{0, 0, 2000, 500};
    r.Repeatability = TRepeatability{7500, 5, one, true};
    r.Verdict = TVerdict::Fail;
    r.bComplete = true;
    return r;
}

void SetZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyField_data();
    void everyField();
    void localTimeWithOffset_data();
    void localTimeWithOffset();
    void textLayerReadsBack();
    void tableRowsWholeOnAPage_data();
    void tableRowsWholeOnAPage();
    void eccentricityByPosition_data();
    void eccentricityByPosition();

private:
    // The PDF's text and the records window's page of record.
    QPair<QString, QString> Both(const TCalibrationRecord& record);

    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FZone;
};

void TestReport::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    qputenv("XDG_CONFIG_HOME", FDir->path().toUtf8());
    FZone = qgetenv("TZ");
}

void TestReport::cleanup()
{
    FDir.reset();
    if (FZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", FZone);
    tzset();
}

QPair<QString, QString> TestReport::Both(const TCalibrationRecord& record)
{
    const QString pdf = FDir->filePath(QStringLiteral("report.pdf"));
    [&] { QCOMPARE(TReport::SavePdf(record, pdf), QString()); }();
    const QString db = FDir->filePath(QStringLiteral("records.sqlite"));
    QFile::remove(db);
    TSqliteRecordStore store(db);
    [&] { QCOMPARE(SaveCalibrationRecord(store, record), QString()); }();
    TfrmRecords window(&store, std::make_shared<TRecordingDialogs>());
    window.OpenRow(0);
    return {PdfText(pdf, TPdfOrder::Drawn), window.RecordText()};
}

void TestReport::everyField_data()
{
    QTest::addColumn<bool>("bEnglish");
    QTest::addColumn<QStringList>("fields");
    const QStringList values{"Quorvane", "QS-15", "QS-2412-0387", "III", "15000 g", "100 g", "5 g", "3000",
                             "21.5 °C", "22.3 °C", "+0.8 °C", "WS-01", "M1", "JL2026-0415", "2027-06-30",
                             "5000 g + 2000 g + 500 g", "王工"};
    QTest::newRow("Chinese") << false
                             << values + QStringList{"检定报告", "制造商", "型号", "序列号", "准确度等级", "最大秤量 Max",
                                                     "最小秤量 Min", "检定分度值 e", "检定分度数 n", "开始时温度",
                                                     "结束时温度", "温度变化", "砝码组编号", "砝码等级", "检定证书编号",
                                                     "有效期至", "称量测试：加载", "称量测试：卸载", "回零", "重复性",
                                                     "极差 5 g，最大允许误差 5 g", "偏载", "中心", "第 4 角",
                                                     "化整前误差 E (g)", "修正误差 Ec (g)", "E0 = 0.5 g", "操作员",
                                                     "结论", "不合格", "检定员：", "核验员：", "日期："};
    QTest::newRow("English") << true
                             << values + QStringList{"Verification report", "Maker", "Type", "Serial number",
                                                     "Accuracy class", "Maximum capacity Max", "Minimum capacity Min",
                                                     "Verification scale interval e", "Number of intervals n",
                                                     "Temperature at start", "Temperature at end",
                                                     "Temperature change", "Weight set", "Weight class",
                                                     "Certificate", "Due date", "Weighing test: increasing loads",
                                                     "Weighing test: decreasing loads", "Zero return",
                                                     "Repeatability", "spread 5 g, MPE 5 g", "Eccentricity",
                                                     "Centre", "Corner 4", "Error before rounding E (g)",
                                                     "Corrected error Ec (g)", "E0 = 0.5 g", "Operator",
                                                     "Verdict", "Fail", "Tester:", "Checker:", "Date:"};
}

void TestReport::everyField()
{
    QFETCH(bool, bEnglish);
    QFETCH(QStringList, fields);
    QTranslator english;
    if (bEnglish) {
        QVERIFY(english.load(QStringLiteral(LANGUAGE_MODULE)));
        QCoreApplication::installTranslator(&english);
    }
    const TCalibrationRecord record = FullRecord();
    const auto [pdf, page] = Both(record);
    QCoreApplication::removeTranslator(&english);
    fields << QString::fromStdString(record.Id) << QString::fromStdString(record.Sha256());
    for (const QString& field : fields) {
        QVERIFY2(Squeezed(pdf).contains(Squeezed(field)), qPrintable(field + QStringLiteral(" not in the PDF")));
        QVERIFY2(Squeezed(page).contains(Squeezed(field)), qPrintable(field + QStringLiteral(" not on the page")));
    }
    // "x / y" at the foot of every page, the PDF's alone.
    const auto last = QRegularExpression(QStringLiteral("(?:^|\\n)1 / (\\d+)\\n")).match(pdf);
    QVERIFY2(last.hasMatch(), qPrintable(pdf));
    const int pages = last.captured(1).toInt();
    for (int i = 2; i <= pages; ++i)
        QVERIFY(pdf.contains(QStringLiteral("%1 / %2").arg(i).arg(pages)));
    QVERIFY(!pdf.contains(QStringLiteral("(fail)")));
}

void TestReport::localTimeWithOffset_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("start");
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << "2026-12-18 02:41:05 +08:00";
    QTest::newRow("New York") << QByteArray("America/New_York") << "2026-12-17 13:41:05 -05:00";
}

void TestReport::localTimeWithOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, start);
    SetZone(zone.constData());
    QCOMPARE(LocalTimeText(StartMs), start);
    const TCalibrationRecord record = FullRecord();
    const auto [pdf, page] = Both(record);
    QVERIFY2(pdf.contains(start), qPrintable(pdf));
    QVERIFY(page.contains(start));
    TFoundRecord found;
    found.Record = ToStoredRecord(record);
    const QString csv = QString::fromUtf8(RecordCsvLines(found));
    QVERIFY2(csv.contains(u',' + start + u','), qPrintable(csv));
    QVERIFY(TReport::FileName(QStringLiteral("QS-1"), StartMs).startsWith(
        QStringLiteral("QS-1_") + QString(start).left(10).remove(u'-')));
}

// Every CJK character of the program's texts (the sources of the English
// module) and the operator "王工" come back from the PDF as themselves,
// none as a Kangxi radical that shares its glyph.
void TestReport::textLayerReadsBack()
{
    QFile ts(QStringLiteral(TRANSLATION_SOURCE));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QSet<QChar> seen;
    QString characters;
    static const QRegularExpression source(QStringLiteral("<source>(.*?)</source>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto m = source.globalMatch(QString::fromUtf8(ts.readAll())); m.hasNext();)
        for (const QChar c : m.next().captured(1))
            if (c.script() == QChar::Script_Han && !seen.contains(c)) {
                seen.insert(c);
                characters += c;
            }
    QVERIFY2(characters.size() > 300, qPrintable(characters));
    QVERIFY(characters.contains(u'工') && characters.contains(u'首') && characters.contains(u'示'));

    TCalibrationRecord record = FullRecord();
    QString note;
    for (qsizetype i = 0; i < characters.size(); i += 40)
        note += characters.mid(i, 40) + u'\n';
    record.Note = note.toStdString();
    const QString pdf = FDir->filePath(QStringLiteral("text.pdf"));
    QCOMPARE(TReport::SavePdf(record, pdf), QString());
    // Without the page numbers, which stand inside the note where it crosses a page.
    const QString text = PdfText(pdf, TPdfOrder::Drawn).remove(QRegularExpression(QStringLiteral("\\d+ / \\d+")));
    QVERIFY2(Squeezed(text).count(Squeezed(note)) == 1, qPrintable(text.mid(text.indexOf(characters.left(4)))));
    QVERIFY(text.contains(QStringLiteral("王工")));
    // The rewritten file is still sound: poppler finds every object where the
    // cross-reference table says, with nothing to repair.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(info.readAllStandardError()), QString());
    QVERIFY(info.readAllStandardOutput().contains("Pages:"));
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(QStringLiteral("radical U+%1").arg(c.unicode(), 4, 16)));
}

void TestReport::tableRowsWholeOnAPage_data()
{
    QTest::addColumn<bool>("bEnglish");
    QTest::addColumn<int>("pieces");  // weights a row names: more wrap its cell over more lines
    QTest::newRow("one line a row") << false << 1;
    QTest::newRow("four lines a row") << false << 4;
    QTest::newRow("English, four lines a row") << true << 4;
}

// A report of many loads and many repetitions runs over several pages:
// every table row stands whole on one page, drawn once, and a table that
// goes on over a page has its heading row again at the top.
void TestReport::tableRowsWholeOnAPage()
{
    QFETCH(bool, bEnglish);
    QFETCH(int, pieces);
    QTranslator english;
    if (bEnglish) {
        QVERIFY(english.load(QStringLiteral(LANGUAGE_MODULE)));
        QCoreApplication::installTranslator(&english);
    }
    const auto untranslate = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    constexpr int Up = 70;  // the rows of increasing loads come first
    TCalibrationRecord record = FullRecord();
    record.Rows.clear();
    const TMpe one{5, 2};
    const std::vector<TWeightPiece> set{{10'000'000, 1}, {5'000'000, 1}, {2'000'000, 2}, {500'000, 1}};
    // Two hours after the start: no other time of the report reads the same.
    qint64 at = StartMs + 7'200'000;
    const auto add = [&](TRowKind kind, std::int64_t load, bool bBefore) {
        TVerificationRow r = Row(kind, load, std::int32_t(load), one);
        r.Pieces.assign(set.begin(), set.begin() + pieces);
        r.CaptureUtcMs = at += 1000;
        if (bBefore)
            r.BeforeRounding = TBeforeRounding{1500, 1000, 500};
        record.Rows.push_back(r);
    };
    for (int i = 0; i < Up; ++i)
        add(TRowKind::Up, 1000 + 10 * i, true);
    for (int i = 0; i < 70; ++i)
        add(TRowKind::Down, 2000 + 10 * i, false);
    for (int i = 0; i < 40; ++i)
        add(TRowKind::Repeat, 7500, false);
    const QString pdf = FDir->filePath(QStringLiteral("long.pdf"));
    QCOMPARE(TReport::SavePdf(record, pdf), QString());
    // Each row's cells as the report writes them, one after another.
    QStringList rows;
    for (const TVerificationRow& r : record.Rows) {
        QString cells = QStringLiteral("%1 %2 %3").arg(r.Load).arg(r.Indication).arg(r.Error);
        if (r.BeforeRounding)
            cells += QStringLiteral(" 1.5 1 0.5");
        cells += QStringLiteral(" ±5 ") + TCalibrationTexts::Pieces(r.Pieces) + u' ' + TCalibrationTexts::Pass(r.bPass) +
                 u' ' + LocalTimeText(r.CaptureUtcMs).mid(11, 8);
        rows << Squeezed(cells);
    }
    const QString upHead = Squeezed(TReport::tr("化整前误差 E (g)"));
    const QStringList titles{Squeezed(TReport::tr("称量测试：加载")), Squeezed(TReport::tr("称量测试：卸载"))};

    QStringList pages = PdfPages(pdf);
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    for (QString& page : pages)
        page = Squeezed(page);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        int seen = 0;
        for (const QString& page : pages)
            seen += int(page.count(rows[i]));
        QVERIFY2(seen == 1, qPrintable(QStringLiteral("row %1 (%2) whole on %3 pages").arg(i).arg(rows[i]).arg(seen)));
    }
    // The rows of increasing loads are the only ones with the error before
    // rounding, and their table the only one with its column.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        qsizetype first = -1;
        for (qsizetype i = 0; i < Up && first < 0; ++i)
            first = pages[p].indexOf(rows[i]);
        const qsizetype head = pages[p].indexOf(upHead);
        QVERIFY2(first < 0 ? head < 0 : head >= 0 && head < first && pages[p].count(upHead) == 1,
                 qPrintable(QStringLiteral("page %1: heading at %2, first row at %3").arg(p + 1).arg(head).arg(first)));
    }
    // Each section's title once, where its table begins: nothing is drawn
    // out of sight above or below a page's cut.
    for (const QString& title : titles)
        QVERIFY2(Squeezed(pages.join(QString())).count(title) == 1, qPrintable(title));
}

void TestReport::eccentricityByPosition_data()
{
    QTest::addColumn<bool>("bCentre");  // false: a record of before the centre row
    QTest::newRow("centre and corners") << true;
    QTest::newRow("corners only, as recorded before") << false;
}

// The eccentricity section names each row's position, the centre first;
// a record that has only the four corners shows those, and no centre.
void TestReport::eccentricityByPosition()
{
    QFETCH(bool, bCentre);
    TCalibrationRecord record = FullRecord();
    if (!bCentre)
        std::erase_if(record.Rows, [](const TVerificationRow& r) { return r.Kind == TRowKind::Corner && r.Corner == 0; });
    const auto [pdf, page] = Both(record);
    QStringList positions{"中心 5000 5000 0 ±5", "第 1 角 5000 5005 5 ±5", "第 2 角 5000 5000 0 ±5", "第 3 角 5000 4995 -5 ±5",
                          "第 4 角 5000 5000 0 ±5"};
    if (!bCentre)
        positions.removeFirst();
    for (const QString& text : {pdf, page}) {
        const QString all = Squeezed(text);
        const QString section = all.mid(all.indexOf(QStringLiteral("偏载位置")), all.indexOf(QStringLiteral("结论")) -
                                                                                  all.indexOf(QStringLiteral("偏载位置")));
        qsizetype at = 0;
        for (const QString& row : positions) {
            const qsizetype found = section.indexOf(Squeezed(row), at);
            QVERIFY2(found >= at, qPrintable(row + QStringLiteral(" not in order in ") + section));
            at = found + 1;
        }
        QCOMPARE(section.contains(QStringLiteral("中心")), bCentre);
        QCOMPARE(int(section.count(QStringLiteral("±5"))), int(positions.size()));  // a row each, nothing else
    }
}

SCALES_TEST_APPLICATION(TWidgetsTestApplication);
SCALES_TEST_CLASS("report", TestReport);
#include "tst_report.moc"
