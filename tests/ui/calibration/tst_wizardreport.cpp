// The report the wizard makes of a run of the simulated module, read back
// as an inspector reads it: every field of an OIML R 76-2 test report from
// what the operator typed and the module gave, the eccentricity test from
// the centre, in Chinese and with the English module. With
// SCALES_REPORT_SHOTS set to a folder, its pages go there as PNG
// (doc/report*.png, report-en*.png).
#include "CalibrationTexts.h"
#include "EndTemperatureDialog.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "LocalTime.h"
#include "PdfText.h"
#include "Report.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using namespace scales;
using T = TCalibrationTexts;

namespace {


// Each page as PNG in folder, drawn as the guide shows them (A4 at 90 dpi):
// the first as NAME.png, the others as NAME-pageN.png.
void Pictures(const QString& pdf, const QString& folder, const QString& name)
{
    const QString prefix = QDir(folder).filePath(name);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"), pdf, prefix});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    // pdftoppm numbers the pages with as many digits as the last one has.
    const QRegularExpression numbered(QRegularExpression::escape(name) + QStringLiteral("-0*(\\d+)\\.png"));
    for (const QString& file : QDir(folder).entryList({name + QStringLiteral("-*.png")})) {
        const auto m = numbered.match(file);
        if (!m.hasMatch() || m.capturedLength() != file.size())
            continue;
        const int page = m.captured(1).toInt();
        const QString target = page == 1 ? prefix + QStringLiteral(".png") : QStringLiteral("%1-page%2.png").arg(prefix).arg(page);
        QFile::remove(target);
        QVERIFY(QFile::rename(QDir(folder).filePath(file), target));
    }
}

}  // namespace

class TestWizardReport : public QObject {
    Q_OBJECT
private slots:
    void reportOfTheSimulatedModule_data();
    void reportOfTheSimulatedModule();
};

void TestWizardReport::reportOfTheSimulatedModule_data()
{
    QTest::addColumn<bool>("bEnglish");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Chinese") << false << "report";
    QTest::newRow("English") << true << "report-en";
}

void TestWizardReport::reportOfTheSimulatedModule()
{
    QFETCH(bool, bEnglish);
    QFETCH(QString, picture);
    QTranslator english;
    if (bEnglish) {
        QVERIFY(english.load(QStringLiteral(LANGUAGE_MODULE)));
        QCoreApplication::installTranslator(&english);
    }
    const auto untranslate = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    // The console's version as the program sets it at start.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALES_VERSION));
    const auto unversion = qScopeGuard([&] { QCoreApplication::setApplicationVersion(version); });

    TWizardFixture x;
    // Fails from 2500 g on: 5 g off at 2500 g, where ±2.5 g are allowed;
    // Max/3 at corner 3 reads 5 g lower than at the others, and passes.
    TModuleSim sim(SimArgs({"--zero-error", "300", "--span-error", "0.2", "--nonlinearity", "0.06", "--corner-error",
                            "0,0,-0.1,0"},
                           x.Dir.filePath("module")));
    QVERIFY(!sim.Port.isEmpty());
    const QString due = QDate::currentDate().addYears(1).toString(Qt::ISODate);
    {
        const QString path = x.Dir.filePath(QStringLiteral("quorvane-scales/weights/WS-01.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile set(path);
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write("[WEIGHTSET]\nID=WS-01\nCLASS=M1\nCERTIFICATE=JL2026-0415\nDUE=" + due.toLatin1() +
                  "\nPIECES=10000x1,5000x1,2000x2,1000x1,500x1,200x2,100x1,50x1,20x2,10x1,5x1,2x2,1x1\n");
    }
    x.OpenPort(sim.Port);
    x.F.Window->Unlock();
    x.Edit("edtMaker")->setText(QStringLiteral("Quorvane"));
    x.Edit("edtModel")->setText(QStringLiteral("QS-15"));
    x.FillIn("5", "15000", "15000");
    x.Edit("edtSerial")->setText(QStringLiteral("QS-2412-0387"));
    x.Edit("edtOperator")->setText(QStringLiteral("王工"));
    x.Edit("edtStation")->setText(QStringLiteral("bench-1"));
    x.Edit("edtStartTemp")->setText(QStringLiteral("21.2"));
    auto* sets = x.Get<QComboBox>("cbbWeightSet");
    sets->setCurrentIndex(sets->findText(QStringLiteral("WS-01")));
    x.Click("chkRepeatability");
    x.Click("chkEccentricity");
    std::optional<TCalibrationRecord> handed;
    QObject::connect(x.W, &TfrmWizard::RecordFinished, [&](const TCalibrationRecord& r) { handed = r; });
    QTimer answer;  // the end temperature, asked with the verdict
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TEndTemperatureDialog*>(QApplication::activeModalWidget())) {
            Child<QLineEdit>(*dialog, "edtEndTemp")->setText(QStringLiteral("21.9"));
            Child<QPushButton>(*dialog, "btnEndTempOk")->click();
        }
    });
    answer.start(50);
    x.Click("btnStart");
    QVERIFY(x.Proc());
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Finished() && handed; }, 150000), qPrintable(x.Where()));
    const TCalibrationRecord& r = *handed;
    QCOMPARE(r.Serial, std::string("QS-2412-0387"));
    QCOMPARE(r.Verdict, TVerdict::Fail);
    for (const TVerificationRow& row : r.Rows)
        if (row.Kind == TRowKind::Corner)
            QCOMPARE(row.bPass, row.Corner == 3);

    const QString pdf = x.Dir.filePath(QStringLiteral("report.pdf"));
    x.F.Dialogs->SavePath = pdf;
    x.Click("btnSaveReport");
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    const QString text = PdfText(pdf, TPdfOrder::Drawn);
    const QString all = Squeezed(text);

    // The instrument, the conditions, the weights, who and when.
    QStringList fields{"Quorvane", "QS-15", "QS-2412-0387", "III", "15000 g", "100 g", "5 g", "3000", "21.2 °C",
                       "21.9 °C", "+0.7 °C", "WS-01", "M1", "JL2026-0415", due, "王工", "bench-1", SCALES_VERSION, sim.Port,
                       LocalTimeText(r.StartUtcMs), LocalTimeText(r.EndUtcMs), QString::fromStdString(r.Id),
                       QString::fromStdString(r.Sha256())};
    for (const char* label : {"检定报告", "制造商", "型号", "序列号", "准确度等级", "最大秤量 Max", "最小秤量 Min",
                              "检定分度值 e", "检定分度数 n", "开始时温度", "结束时温度", "温度变化", "砝码组编号",
                              "砝码等级", "检定证书编号", "有效期至", "称量测试：加载", "称量测试：卸载", "回零",
                              "重复性", "偏载", "位置", "结论", "操作员", "检定员：", "核验员：", "日期："})
        fields << TReport::tr(label);
    fields << T::Verdict(TVerdict::Fail);
    for (const TCalibrationMessage& failure : r.Failures())
        fields << T::Translate(failure);
    for (const QString& field : fields)
        QVERIFY2(all.contains(Squeezed(field)), qPrintable(field + QStringLiteral(" not in the report:\n") + text));
    QVERIFY(r.Repeatability);
    QVERIFY(all.contains(Squeezed(TReport::tr("重复性 %1 g：极差 %2 g，最大允许误差 %3 g，%4")
                                      .arg(r.Repeatability->Load)
                                      .arg(r.Repeatability->Spread)
                                      .arg(T::Grams(r.Repeatability->Mpe.Milligrams()), T::Pass(r.Repeatability->bPass)))));
    // The eccentricity rows by position, the centre first, each with its
    // load and indication.
    qsizetype at = all.indexOf(Squeezed(TReport::tr("偏载") + TReport::tr("位置")));
    QVERIFY(at >= 0);
    for (const TVerificationRow& row : r.Rows) {
        if (row.Kind != TRowKind::Corner)
            continue;
        const QString cells = Squeezed(QStringLiteral("%1 %2 %3").arg(T::Position(row.Corner)).arg(row.Load).arg(row.Indication));
        const qsizetype found = all.indexOf(cells, at);
        QVERIFY2(found > at, qPrintable(cells));
        at = found;
    }
    // "x / y" at the foot of every page.
    const auto last = QRegularExpression(QStringLiteral("(?:^|\\n)1 / (\\d+)\\n")).match(text);
    QVERIFY2(last.hasMatch(), qPrintable(text));
    for (int i = 2; i <= last.captured(1).toInt(); ++i)
        QVERIFY(text.contains(QStringLiteral("%1 / %2").arg(i).arg(last.captured(1))));
    // In English, no Chinese but the operator's name.
    if (bEnglish) {
        const QString foreign = QString(text).remove(QStringLiteral("王工"));
        for (const QChar c : foreign)
            QVERIFY2(c.script() != QChar::Script_Han, qPrintable(QStringLiteral("%1 in\n%2").arg(c).arg(text)));
    }

    if (const QString folder = qEnvironmentVariable("SCALES_REPORT_SHOTS"); !folder.isEmpty())
        Pictures(pdf, folder, picture);
}

SCALES_TEST_CLASS("wizardreport", TestWizardReport);

#include "tst_wizardreport.moc"
