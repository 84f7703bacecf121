// apply: a calibration profile's settings sent in order, each acknowledged,
// stopping at the first the module refuses; the profile checked whole
// before anything is sent.
#include "AnsweringModule.h"
#include "CliProcess.h"
#include "TestRunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QByteArray Division10 = Hex("01 24 0A 00 00 00 2F");
const QByteArray Preset1 = Hex("01 29 01 00 00 00 29");
const QByteArray Capacity30000 = Hex("01 25 30 75 00 00 61");
const QByteArray Filter6 = Hex("01 35 06 00 00 00 32");
const QByteArray Protocol15 = Hex("01 31 0F 00 00 00 3F");

const QByteArray Batch = "[PROFILE]\nNAME=Batch 7\nDIVISION=10\nCAPACITY=30000\nFILTER=6\nPROTOCOL=15\n"
                         "CLASS=III\nTESTWEIGHT=15000\n[PLAN]\nLOADS=0,5000,15000\n";

}  // namespace

class TestApply : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void apply_data();
    void apply();
    void refusedProfiles_data();
    void refusedProfiles();
    void againstModuleSim();

private:
    TCliStation FStation;
};

void TestApply::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestApply::apply_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("refusedCode");  // answered "ER"; 0x100 + code: silence
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("all taken") << Batch << 0 << QList<QByteArray>{Division10, Capacity30000, Filter6, Protocol15}
                               << QByteArray("DIVISION=10 OK\nCAPACITY=30000 OK\nFILTER=6 OK\nPROTOCOL=15 OK\n") << 0
                               << "";
    QTest::newRow("a preset instead of a division")
        << QByteArray("[profile]\npreset=1\ncapacity=30000\nFilter=6\nprotocol=15\n") << 0
        << QList<QByteArray>{Preset1, Capacity30000, Filter6, Protocol15}
        << QByteArray("PRESET=1 OK\nCAPACITY=30000 OK\nFILTER=6 OK\nPROTOCOL=15 OK\n") << 0 << "";
    QTest::newRow("only some set") << QByteArray("[PROFILE]\nFILTER=6\n") << 0 << QList<QByteArray>{Filter6}
                                   << QByteArray("FILTER=6 OK\n") << 0 << "";
    QTest::newRow("filter refused") << Batch << 0x35 << QList<QByteArray>{Division10, Capacity30000, Filter6}
                                    << QByteArray("DIVISION=10 OK\nCAPACITY=30000 OK\nFILTER=6 ER\n") << 2
                                    << "scales-cli: apply stopped at FILTER=6: the module answered \"ER\"\n";
    QTest::newRow("division refused") << Batch << 0x24 << QList<QByteArray>{Division10}
                                      << QByteArray("DIVISION=10 ER\n") << 2
                                      << "scales-cli: apply stopped at DIVISION=10: the module answered \"ER\"\n";
    QTest::newRow("capacity unanswered") << Batch << 0x125 << QList<QByteArray>{Division10, Capacity30000}
                                         << QByteArray("DIVISION=10 OK\nCAPACITY=30000 none\n") << 3
                                         << "scales-cli: apply stopped at CAPACITY=30000: no answer within 5000 ms\n";
}

void TestApply::apply()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, refusedCode);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    QFETCH(QString, error);

    QVERIFY(FStation.WriteProfile("batch", profile));
    TAnsweringModule module;
    module.Answer = [refusedCode](const QByteArray& request) {
        if (std::uint8_t(request[1]) == (refusedCode & 0xFF))
            return refusedCode > 0xFF ? QByteArray() : QByteArray("ER");
        return QByteArray("OK");
    };
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", "batch"});
    QCOMPARE(r.ExitCode, status);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.ErrText(), error);
    QCOMPARE(module.Requests, frames);
}

void TestApply::refusedProfiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("profile");  // empty: none written
    QTest::addColumn<QString>("error");       // %1: the profile's path

    QTest::newRow("a value the window refuses")
        << "batch" << QByteArray("[PROFILE]\nDIVISION=10\nCAPACITY=30000\nPROTOCOL=17\n")
        << "scales-cli: %1: PROTOCOL=17: Please choose a communication protocol\n";
    QTest::newRow("no number") << "batch" << QByteArray("[PROFILE]\nFILTER=six\n")
                               << "scales-cli: %1: FILTER=six: 'six' is not a valid integer value\n";
    QTest::newRow("division and preset") << "batch" << QByteArray("[PROFILE]\nDIVISION=10\nPRESET=1\n")
                                         << "scales-cli: the profile %1 sets both DIVISION and PRESET; it may set "
                                            "one of them\n";
    QTest::newRow("nothing to send") << "batch" << QByteArray("[PROFILE]\nNAME=empty\nCLASS=III\n")
                                     << "scales-cli: the profile %1 sets none of DIVISION, PRESET, CAPACITY, "
                                        "FILTER, PROTOCOL\n";
    QTest::newRow("no such profile") << "missing" << QByteArray() << "scales-cli: no profile %1\n";
    QTest::newRow("a hidden name") << "..secret" << QByteArray() << "scales-cli: '..secret' is no profile name\n";
}

void TestApply::refusedProfiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, profile);
    QFETCH(QString, error);

    if (!profile.isEmpty())
        QVERIFY(FStation.WriteProfile(name, profile));
    TAnsweringModule module;
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", name});
    QCOMPARE(r.ExitCode, 1);
    const QString path = FStation.ConfigDir() + "/quorvane-scales/profiles/" + name + ".ini";
    QCOMPARE(r.ErrText(), error.contains("%1") ? error.arg(path) : error);
    QCOMPARE(module.Received, QByteArray());
}

// The whole batch against the simulated module, the profile given by path.
void TestApply::againstModuleSim()
{
    const QString path = FStation.FilePath("line-3.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Batch);
    f.close();
    TModuleSim module({"--rate", "20"});
    QVERIFY(module.IsValid());
    const TCliResult r = FStation.Run({"--json", "--port", module.Port, "apply", path});
    QCOMPARE(r.ExitCode, 0);
    const QList<QByteArray> lines = r.OutLines();
    QCOMPARE(lines.size(), 4);
    QStringList settings;
    for (const QByteArray& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QCOMPARE(o.value("answer").toString(), QString("OK"));
        settings << o.value("setting").toString() + "=" + QString::number(o.value("value").toInt());
    }
    QCOMPARE(settings, (QStringList{"DIVISION=10", "CAPACITY=30000", "FILTER=6", "PROTOCOL=15"}));
}

SCALES_TEST_CLASS("apply", TestApply);

#include "tst_apply.moc"
