// The change-point method end to end against module-sim: a profile with
// CHANGEPOINT=1, E0 on the empty platform and E after each row found by
// 0.1 e pieces (fractional loads) put on one at a time with Enter pressed
// after each; the verdict follows Ec, whichever way the rounded indication
// points; the record, the station's records and the PDF report hold the
// error before rounding.
#include "ChangePointDialog.h"
#include "EventLoop.h"
#include "Fakes.h"
#include "PdfText.h"
#include "TestRunner.h"
#include "WizardFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace scales;

namespace {


void WriteProfile(const QString& name, const QString& loads, bool bChangePoint)
{
    const QString folder = QString::fromStdString(TWizardHost::ProfilesFolder().string());
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[PROFILE]\nNAME=%1\nDIVISION=5\nCAPACITY=15000\nFILTER=0\nPROTOCOL=0\nCLASS=III\n"
                           "TESTWEIGHT=15000\n[PLAN]\nLOADS=%2\nCHANGEPOINT=%3\n")
                .arg(name, loads, bChangePoint ? QStringLiteral("1") : QStringLiteral("0"))
                .toUtf8());
}

}  // namespace

class TestChangePointRun : public QObject {
    Q_OBJECT
private slots:
    void verdictFollowsEc_data();
    void verdictFollowsEc();
    void profileKeepsMethod();
};

void TestChangePointRun::verdictFollowsEc_data()
{
    QTest::addColumn<QString>("nonlinearity");  // percent of Max at Max/2: the bend
    QTest::addColumn<QString>("drift");         // grams the zero is off after the span calibration
    QTest::addColumn<QString>("loads");
    QTest::addColumn<int>("load");              // the row that decides
    QTest::addColumn<int>("indication");
    QTest::addColumn<bool>("roundedPass");
    QTest::addColumn<qint64>("zeroMg");         // E0, worked by hand
    QTest::addColumn<qint64>("errorMg");        // E at the row
    QTest::addColumn<bool>("pass");             // on Ec = E − E0: the verdict

    // e = 5 g, Max 15 kg. A bend of 6.9 g at 7500 g and 0.3 g of zero:
    // 7507.2 g shows 7505 g (within ±5 g); one 0.5 g piece steps it, so
    // E = 7505 + 2.5 − 0.5 − 7500 = 7 g; at zero five pieces (2.8 g) step
    // it, E0 = 0: Ec = 7 g, over ±5 g.
    QTest::newRow("rounded passes, Ec fails") << "0.046" << "0.3" << "0,7500,15000" << 7500 << 7505 << true << 0LL
                                              << 7000LL << false;
    // A bend of 6 g at 12500 g and 2.2 g of zero: 12508.2 g shows 12510 g
    // (10 g, over ±7.5 g); nine pieces step it, E = 8 g; at zero one piece,
    // E0 = 2 g: Ec = 6 g, within.
    QTest::newRow("rounded fails, Ec passes") << "0.072" << "2.2" << "0,12500,15000" << 12500 << 12510 << false
                                              << 2000LL << 8000LL << true;
}

void TestChangePointRun::verdictFollowsEc()
{
    QFETCH(QString, nonlinearity);
    QFETCH(QString, drift);
    QFETCH(QString, loads);
    QFETCH(int, load);
    QFETCH(int, indication);
    QFETCH(bool, roundedPass);
    QFETCH(qint64, zeroMg);
    QFETCH(qint64, errorMg);
    QFETCH(bool, pass);

    TWizardFixture x(QStringLiteral("records/records.sqlite"));
    const QString link = x.Dir.filePath("module");
    TModuleSim sim(SimArgs({QStringLiteral("--nonlinearity"), nonlinearity}, link));
    QVERIFY(sim.IsValid());
    x.OpenPort(link);
    x.F.Window->Unlock();
    WriteProfile(QStringLiteral("cp"), loads, true);

    x.Edit("edtSerial")->setText(QStringLiteral("SN-CP-01"));
    x.Edit("edtOperator")->setText(QStringLiteral("王工"));
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("cp"));
    x.Click("btnLoadProfile");
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    x.Click("btnModuleNext");
    QVERIFY(x.Get<QCheckBox>("chkChangePoint")->isChecked());
    x.Get<QSpinBox>("spnSettleMs")->setValue(500);
    x.Click("btnStart");
    QVERIFY2(x.Proc() && x.Proc()->Setup().bChangePoint, qPrintable(x.F.Dialogs->Messages.join('\n')));

    // Zero and span; then the zero drifts, less than half a division.
    QVERIFY2(x.Drive(sim, [&] { return x.Proc()->Step() == TProcedureStep::EmptyCheck; }), qPrintable(x.Where()));
    sim.Command(QStringLiteral("drift ") + drift);

    auto* dialog = Child<TChangePointDialog>(*x.W, QStringLiteral("dlgChangePoint"));
    auto* pieceAdded = Child<QPushButton>(*dialog, QStringLiteral("btnPieceAdded"));
    auto* again = Child<QPushButton>(*dialog, QStringLiteral("btnChangePointAgain"));
    auto* goOn = Child<QPushButton>(*dialog, QStringLiteral("btnChangePointContinue"));
    int measured = 0;
    while (!x.Proc()->Finished()) {
        QVERIFY2(x.Drive(sim, [&] { return x.Proc()->BeforeRoundingDue() || x.Proc()->Finished(); }),
                 qPrintable(x.Where()));
        if (x.Proc()->Finished())
            break;
        const TBeforeRoundingDue due = *x.Proc()->BeforeRoundingDue();
        QVERIFY(IdleUntil([&] { return dialog->isVisible(); }));
        Shot(dialog, "changepoint");
        // Once the reading is seen settled at I, a piece at a time.
        for (int pieces = 1;; ++pieces) {
            QVERIFY2(IdleUntil([&] { return pieceAdded->isEnabled(); }, 20000), qPrintable(x.Where()));
            QVERIFY(pieces <= TChangePoint::MaxPieces);
            sim.Command(QStringLiteral("load %1").arg(double(due.Load) + pieces * due.E / 10.0, 0, 'f', 1));
            // On, as the platform rocking says: then Enter.
            QVERIFY(IdleUntil([&] { return x.Proc()->LatestReading() && !x.Proc()->LatestReading()->bStable; }));
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(IdleUntil([&] {
                return pieceAdded->isEnabled() || goOn->isVisible() || again->isVisible() || x.Proc()->Finished();
            }, 20000));
            QVERIFY2(!again->isVisible(), qPrintable(dialog->findChild<QLabel*>("lblChangePointInstruction")->text()));
            if (!pieceAdded->isVisible() || !pieceAdded->isEnabled())
                break;
        }
        ++measured;
        if (x.Proc()->Finished())
            break;
        // Seen, then the pieces off and on to the next row.
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        sim.Command(QStringLiteral("load %1").arg(due.Load));
    }
    QVERIFY(!dialog->isVisible());

    const TCalibrationRecord& r = x.Proc()->Record();
    const int rows = int(loads.count(QLatin1Char(',')) + 1);
    QCOMPARE(measured, rows + 1);
    QVERIFY(r.bComplete);
    QVERIFY(r.ZeroBeforeRounding);
    QCOMPARE(r.ZeroBeforeRounding->ErrorMg, zeroMg);
    const TVerificationRow* decisive = nullptr;
    for (const TVerificationRow& row : r.Rows) {
        QVERIFY(row.BeforeRounding);
        QCOMPARE(row.BeforeRounding->CorrectedMg, row.BeforeRounding->ErrorMg - zeroMg);
        if (row.Load == load)
            decisive = &row;
        else
            QVERIFY2(row.bPass, qPrintable(QString::number(row.Load)));
    }
    QVERIFY(decisive);
    QCOMPARE(decisive->Indication, indication);
    QCOMPARE(decisive->Mpe.Admits(decisive->Error), roundedPass);
    QCOMPARE(decisive->BeforeRounding->ErrorMg, errorMg);
    QCOMPARE(decisive->bPass, pass);
    QCOMPARE(r.Verdict, pass ? TVerdict::Pass : TVerdict::Fail);
    QCOMPARE(x.W->CurrentPage(), int(TfrmWizard::PageResult));
    QCOMPARE(x.Get<QLabel>("lblVerdict")->text(), pass ? QStringLiteral("合格") : QStringLiteral("不合格"));

    // As stored, and on paper.
    TRecordPage page;
    page.bWithJson = true;
    const QList<TFoundRecord> stored = x.Records->Find({}, page);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].Record.CanonicalJson.toStdString(), r.CanonicalJson());
    QCOMPARE(TCalibrationRecord::FromJson(r.CanonicalJson()), r);
    x.F.Dialogs->SavePath = x.Dir.filePath("report.pdf");
    x.Click("btnSaveReport");
    const QString report = Squeezed(PdfText(x.F.Dialogs->SavePath, TPdfOrder::Drawn));
    const auto grams = [](qint64 mg) { return QString::fromStdString(GramsText(mg)); };
    for (const QString& field :
         {QStringLiteral("化整前误差E(g)"), QStringLiteral("修正误差Ec(g)"),
          QStringLiteral("E0=%1g（附加载荷ΔL=%2g）").arg(grams(zeroMg), grams(r.ZeroBeforeRounding->AddedMg)),
          // The deciding row as drawn: L, I, I − L, ΔL, E, Ec.
          QString::number(load) + QString::number(indication) + QString::number(indication - load) +
              grams(decisive->BeforeRounding->AddedMg) + grams(errorMg) + grams(errorMg - zeroMg)})
        QVERIFY2(report.contains(field), qPrintable(field + QStringLiteral("\n") + report));
}

// The switch is the profile's CHANGEPOINT, saved and loaded with it.
void TestChangePointRun::profileKeepsMethod()
{
    TWizardFixture x;
    x.FillIn(QStringLiteral("5"), QStringLiteral("15000"), QStringLiteral("15000"));
    auto* method = x.Get<QCheckBox>("chkChangePoint");
    QVERIFY(!method->isChecked());
    method->setChecked(true);
    x.Click("btnSettingsBack");
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("with method"));
    x.Click("btnSaveProfile");
    QVERIFY2(x.F.Dialogs->Messages.isEmpty(), qPrintable(x.F.Dialogs->Messages.join('\n')));
    const QString folder = QString::fromStdString(TWizardHost::ProfilesFolder().string());
    QVERIFY(ReadAll(folder + QStringLiteral("/with method.ini")).contains("CHANGEPOINT=1"));
    method->setChecked(false);
    WriteProfile(QStringLiteral("without"), QStringLiteral("0,7500,15000"), false);
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("with method"));
    x.Click("btnLoadProfile");
    QVERIFY(method->isChecked());
    x.Get<QComboBox>("cbbProfile")->setEditText(QStringLiteral("without"));
    x.Click("btnLoadProfile");
    QVERIFY(!method->isChecked());
}

SCALES_TEST_CLASS("changepoint", TestChangePointRun);
#include "tst_changepoint.moc"
