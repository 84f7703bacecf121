/*
 * Helpers for the wizard tests: screenshots, reading a file, and a fixture that opens the wizard
 * in a fresh config folder. Drive runs as the predicate of IdleUntil, polled about every 10 ms;
 * between polls it keeps what it last put on the simulated platform, and which row and corner that
 * was for. It acts only on what the procedure reports at each poll.
 */
#include "WizardFixture.h"

#include "EventLoop.h"

#include <QFile>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <set>

using namespace scales;

// Nothing happens unless SCALES_WIZARD_SHOTS names a folder; Shot(W, "zero") writes
// wizard-zero.png there.
void Shot(QWidget* wizard, const char* name)
{
    const QString folder = qEnvironmentVariable("SCALES_WIZARD_SHOTS");
    if (!folder.isEmpty())
        wizard->grab().save(QStringLiteral("%1/wizard-%2.png").arg(folder, QLatin1String(name)));
}

// A missing or unreadable file gives an empty array, the same result as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TWizardFixture::TWizardFixture(const QString& recordsFile)
{
    // This must come before F.Create, so the profiles folder the window uses lies inside the
    // temporary Dir.
    qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
    if (!recordsFile.isEmpty())
        Records = std::make_unique<TStationRecords>(Dir.filePath(recordsFile), QString());
    // The window takes the records at Create, so they are handed over first; with no records file
    // this stays null.
    F.Records = Records.get();
    F.Create();
    F.Window->Wizard().Open();
    W = F.Window->Wizard().Window();
}

void TWizardFixture::OpenPort(const QString& path)
{
    F.Combo("ComboPort")->setEditText(path);
    F.Button("btnStartCom")->click();
    // Waits up to IdleUntil's 5000 ms default for the line view to report the port open.
    IdleUntil([this] { return F.Window->LineView().State() == TLineState::Open; });
}

void TWizardFixture::FillIn(const QString& e, const QString& max, const QString& testWeight)
{
    Edit("edtSerial")->setText(QStringLiteral("SN-0001"));
    Edit("edtOperator")->setText(QStringLiteral("Li"));
    Shot(W, "module");
    // Return on the serial field leaves the module page, so the edits below are found on the
    // settings page by Get.
    QTest::keyClick(Edit("edtSerial"), Qt::Key_Return);
    Edit("edtDivision")->setText(e);
    Edit("edtCapacity")->setText(max);
    Edit("edtTestWeight")->setText(testWeight);
    Edit("edtFilter")->setText(QStringLiteral("0"));
    Get<QSpinBox>("spnSettleMs")->setValue(500);
    Click("btnDefaultPlan");
    Shot(W, "settings");
}

// With no reading yet the tail reads "reading -0", because the status falls back to '-' and the
// weight to 0.
QString TWizardFixture::Where() const
{
    const auto latest = Proc()->LatestReading();
    return QStringLiteral("step %1 row %2: %3 %4; reading %5%6")
        .arg(int(Proc()->Step()))
        .arg(Proc()->RowIndex())
        .arg(QString::fromStdString(Proc()->Instruction().Text()), QString::fromStdString(Proc()->StopReason().Text()))
        .arg(latest ? QChar(latest->Status) : QChar('-'))
        .arg(latest ? latest->Weight : 0);
}

bool TWizardFixture::Drive(TModuleSim& sim, const std::function<bool()>& done, int timeoutMs, bool bPress)
{
    // placed is the load last sent to the simulator, and it starts empty so the first expected
    // load is always sent.
    std::optional<std::int64_t> placed;
    std::optional<std::size_t> row;  // the verification row the load is for
    int corner = 0;
    bool bLifted = false;  // taken off to be put on again
    std::set<int> shot;
    return IdleUntil(
        [&] {
            if (done())
                return true;
            // Every row taken: the operator confirms the verdict.
            if (Proc() && Proc()->Step() == TProcedureStep::Review && W->CurrentPage() == TfrmWizard::PageResult) {
                Click("btnConclude");
                return done();
            }
            const auto step = Proc() ? Proc()->Step() : TProcedureStep::NotStarted;
            const char* name = step == TProcedureStep::ZeroEmpty                                     ? "zero"
                               : step == TProcedureStep::SpanLoad                                    ? "span"
                               : step == TProcedureStep::Verification && Proc()->RowIndex() == 2 ? "verification"
                                                                                                  : nullptr;
            // Each step is shot once, keyed by its step number, and only after more than three
            // progress points; verification is shot only on row 2.
            if (name && Proc()->Progress().Count > 3 && shot.insert(int(step)).second)
                Shot(W, name);
            const auto expected = Proc() ? Proc()->ExpectedLoad() : std::nullopt;
            // Before the procedure starts, or while it asks for no load, the driver only waits.
            if (!expected)
                return false;
            // Runs once on entering each verification row: it first moves the load to the row's
            // corner, then, if the same nonzero load is already on, lifts it so a fresh placement
            // is read.
            if (step == TProcedureStep::Verification && row != Proc()->RowIndex()) {
                row = Proc()->RowIndex();
                const TPlanRow& plan = Proc()->Setup().Plan.Rows()[*row];
                if (plan.Corner != corner) {
                    corner = plan.Corner;
                    sim.Command(QStringLiteral("corner %1").arg(corner));
                }
                // The same load again (repeatability, the next corner): an
                // operator lifts it and puts it on again.
                if (placed == expected && *expected > 0) {
                    sim.Command(QStringLiteral("load 0"));
                    placed = 0;
                    bLifted = true;
                }
            }
            const auto latest = Proc()->LatestReading();
            // With 7500 expected, it waits until a reading below 3750 shows the load has left the
            // platform.
            if (bLifted && !(latest && latest->Weight < *expected / 2))
                return false;  // not seen off the platform yet
            bLifted = false;
            if (expected != placed) {
                // Returns false right after sending, so capture is only considered on a later
                // poll.
                sim.Command(QStringLiteral("load %1").arg(*expected));
                placed = expected;
                return false;
            }
            const auto settled = Proc()->Settled();
            auto* capture = W->currentPage()->findChild<QAbstractButton*>(QStringLiteral("btnCapture"));
            // For example, a settled 7498 against 7500 expected is captured only if
            // ApproachBand(7500) is at least 2, and only while the page's capture button is
            // enabled.
            if (bPress && settled && capture && capture->isEnabled() &&
                std::abs(*settled - *expected) <= Proc()->ApproachBand(*expected))
                capture->click();
            return false;
        },
        timeoutMs);
}
