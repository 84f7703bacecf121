// One profile, one order: a table of profiles applied through the wizard's
// steps (the calibration procedure in-process) and through scales-cli apply
// (against a played module and against module-sim) sends the same frames in
// the same order, and a simulated module given those frames ends with the
// profile's settings: a preset's finer first range survives.
#include "AnsweringModule.h"
#include "CalibrationProcedure.h"
#include "CalibrationProfile.h"
#include "CliProcess.h"
#include "ScaleModel.h"
#include "TestRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

using namespace scales;

namespace {

QByteArray Bytes(const CommandFrame& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.data()), FrameSize);
}

// The settings the wizard's procedure asks for, each acknowledged at once.
QList<QByteArray> WizardFrames(const TCalibrationProfile& profile)
{
    TCalibrationProcedure procedure(profile.Setup());
    const TCalTime now = std::chrono::system_clock::now();
    TRecordHeader header;
    header.Serial = "S-1";
    procedure.Start(header, now);
    QList<QByteArray> frames;
    while (procedure.Step() == TProcedureStep::Settings) {
        const std::optional<TCommandRequest> request = procedure.TakeRequest();
        if (!request)
            break;
        frames << Bytes(FrameFor(*request));
        procedure.Acknowledged(TAckResult::Ok, now);
    }
    return frames;
}

// The weight a simulated module shows for load after these frames, once the
// filter has settled.
long Shown(const QList<QByteArray>& frames, double load)
{
    auto now = modulesim::Clock::time_point{};
    modulesim::TScale scale(load, now);
    for (const QByteArray& f : frames) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(f.constData());
        const std::int32_t value = std::int32_t(std::uint32_t(b[2]) | std::uint32_t(b[3]) << 8 |
                                                std::uint32_t(b[4]) << 16 | std::uint32_t(b[5]) << 24);
        if (!scale.Apply(b[1], value, now))
            return -1;
    }
    for (int i = 0; i < 2000; ++i) {
        now += modulesim::TScale::SamplePeriod;
        scale.Sample(now);
    }
    return scale.Reading().Weight;
}

}  // namespace

class TestApplyOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameFrames_data();
    void sameFrames();

private:
    TCliStation FStation;
};

void TestApplyOrder::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestApplyOrder::sameFrames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("frames");
    // The default plan: it reaches each profile's Max, as a run must.
    const QByteArray tail = "CLASS=III\nTESTWEIGHT=15000\n[PLAN]\nLOADS=\n";
    QTest::newRow("division 10")
        << "[PROFILE]\nNAME=Batch 7\nDIVISION=10\nCAPACITY=30000\nFILTER=6\nPROTOCOL=15\n" + tail
        << QStringList{"01 24 0a 00 00 00 2f", "01 25 30 75 00 00 61", "01 35 06 00 00 00 32", "01 31 0f 00 00 00 3f"};
    QTest::newRow("division 5 with comments, hexadecimal")
        << QByteArray("[PROFILE]\nNAME=Batch 8 ; line 3\nDIVISION=$5 ; e\nCAPACITY=15000 ; Max\nFILTER=3 ; quiet\n"
                      "PROTOCOL=0 ; continuous\nCLASS=III ; class\nTESTWEIGHT=15000 ; 15 kg\n[PLAN]\n"
                      "LOADS=0,5000,15000 ; up\n")
        << QStringList{"01 24 05 00 00 00 20", "01 25 98 3a 00 00 86", "01 35 03 00 00 00 37", "01 31 00 00 00 00 30"};
    QTest::newRow("preset 0 without capacity")
        << "[PROFILE]\nPRESET=0\nFILTER=6\nPROTOCOL=15\n" + tail
        << QStringList{"01 29 00 00 00 00 28", "01 35 06 00 00 00 32", "01 31 0f 00 00 00 3f"};
    // As the wizard wrote it before: the preset's own capacity is not sent.
    QTest::newRow("preset 0 with its capacity")
        << "[PROFILE]\nPRESET=0\nCAPACITY=15000\nFILTER=6\nPROTOCOL=15\n" + tail
        << QStringList{"01 29 00 00 00 00 28", "01 35 06 00 00 00 32", "01 31 0f 00 00 00 3f"};
    QTest::newRow("preset 1 with its capacity and comments")
        << "[profile]\npreset=1 ; 15/30 kg\ncapacity=30000 ; the preset's\nfilter=6\nprotocol=15 ; on request\n" + tail
        << QStringList{"01 29 01 00 00 00 29", "01 35 06 00 00 00 32", "01 31 0f 00 00 00 3f"};
}

void TestApplyOrder::sameFrames()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, frames);
    const TCalibrationProfile profile = TCalibrationProfile::FromIniText(text.toStdString(), "batch");

    // The wizard's steps.
    const QList<QByteArray> wizard = WizardFrames(profile);
    QStringList wizardHex;
    for (const QByteArray& f : wizard)
        wizardHex << QString::fromLatin1(f.toHex(' '));
    QCOMPARE(wizardHex, frames);

    // scales-cli apply on a played module, the profile by name ...
    QVERIFY(FStation.WriteProfile("batch", text));
    TAnsweringModule module;
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", "batch"});
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(module.Requests, wizard);

    // ... and on module-sim, by path: every setting taken.
    const QString path = FStation.FilePath("batch-file.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    TModuleSim sim({"--rate", "20"});
    QVERIFY(sim.IsValid());
    const TCliResult s = FStation.Run({"--json", "--port", sim.Port, "apply", path});
    QCOMPARE(s.ExitCode, 0);
    QStringList simFrames;
    for (const QByteArray& line : s.OutLines()) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QCOMPARE(o.value("answer").toString(), QString("OK"));
        simFrames << o.value("frame").toString().toLower();
    }
    QCOMPARE(simFrames, frames);

    // The module ends with the profile's range: each probe shows the load
    // rounded to the division value the profile gives it there.
    for (const double load : {3002.3, 7004.1, 12003.1}) {
        const long e = profile.Range.EAt(std::int64_t(load));
        QCOMPARE(Shown(module.Requests, load), std::lround(load / double(e)) * e);
    }
}

SCALES_TEST_CLASS("applyorder", TestApplyOrder);

#include "tst_applyorder.moc"
