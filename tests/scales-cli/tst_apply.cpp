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

#include <sys/stat.h>

namespace {

// The second byte of each frame is what apply()'s Answer lambda matches against refusedCode: 0x24,
// 0x29, 0x25, 0x35 and 0x31 here.
const QByteArray Division10 = Hex("01 24 0A 00 00 00 2F");
const QByteArray Preset1 = Hex("01 29 01 00 00 00 29");
const QByteArray Capacity30000 = Hex("01 25 30 75 00 00 61");
const QByteArray Filter6 = Hex("01 35 06 00 00 00 32");
const QByteArray Protocol15 = Hex("01 31 0F 00 00 00 3F");

// NAME, CLASS, TESTWEIGHT and the [PLAN] section are present, yet the "all taken" row expects four
// frames, so only DIVISION, CAPACITY, FILTER and PROTOCOL lead to a send, and in that order.
const QByteArray Batch = "[PROFILE]\nNAME=Batch 7\nDIVISION=10\nCAPACITY=30000\nFILTER=6\nPROTOCOL=15\n"
                         "CLASS=III\nTESTWEIGHT=15000\n[PLAN]\nLOADS=0,5000,15000\n";

}  // namespace

// Each slot runs scales-cli apply as a child process through FStation against a fake or simulated
// module, then checks the exit status, stdout, stderr and the bytes the module received.
class TestApply : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void apply_data();
    void apply();
    void refusedProfiles_data();
    void refusedProfiles();
    void againstModuleSim();
    void notAProfile_data();
    void notAProfile();

private:
    // Shared by every slot. initTestCase checks it once, before any run. Profiles written by name
    // land under its ConfigDir (see refusedProfiles).
    TCliStation FStation;
};

void TestApply::initTestCase()
{
    QVERIFY(FStation.IsValid());
}

void TestApply::apply_data()
{
    QTest::addColumn<QByteArray>("profile");
    // With 0 no frame matches, since no frame's second byte is 0, so all are answered "OK". With
    // 0x35 the filter frame gets "ER". With 0x125 the low byte 0x25 matches the capacity frame,
    // and because 0x125 is above 0xFF it gets no answer.
    QTest::addColumn<int>("refusedCode");  // answered "ER"; 0x100 + code: silence
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("all taken") << Batch << 0 << QList<QByteArray>{Division10, Capacity30000, Filter6, Protocol15}
                               << QByteArray("DIVISION=10 OK\nCAPACITY=30000 OK\nFILTER=6 OK\nPROTOCOL=15 OK\n") << 0
                               << "";
    // The preset's own capacity is not sent: sent after it, it ends the preset.
    QTest::newRow("a preset instead of a division")
        << QByteArray("[profile]\npreset=1\ncapacity=30000\nFilter=6\nprotocol=15\n") << 0
        << QList<QByteArray>{Preset1, Filter6, Protocol15}
        << QByteArray("PRESET=1 OK\nFILTER=6 OK\nPROTOCOL=15 OK\n") << 0 << "";
    // Text after ";" is dropped and "$F" is read as hexadecimal. The row expects Protocol15, with
    // stdout showing the decimal "PROTOCOL=15" rather than the value as written.
    QTest::newRow("values with comments") << QByteArray("[PROFILE]\nFILTER=6 ; quieter\nPROTOCOL=$F ; on request\n") << 0
                                          << QList<QByteArray>{Filter6, Protocol15}
                                          << QByteArray("FILTER=6 OK\nPROTOCOL=15 OK\n") << 0 << "";
    // Settings the profile leaves out are skipped, not sent as defaults: one FILTER line gives one
    // frame.
    QTest::newRow("only some set") << QByteArray("[PROFILE]\nFILTER=6\n") << 0 << QList<QByteArray>{Filter6}
                                   << QByteArray("FILTER=6 OK\n") << 0 << "";
    // After the refusal nothing more goes out, so Protocol15 never reaches the module. The refused
    // line still appears on stdout with "ER", and the exit status is 2.
    QTest::newRow("filter refused") << Batch << 0x35 << QList<QByteArray>{Division10, Capacity30000, Filter6}
                                    << QByteArray("DIVISION=10 OK\nCAPACITY=30000 OK\nFILTER=6 ER\n") << 2
                                    << "scales-cli: apply stopped at FILTER=6: the module answered \"ER\"\n";
    // A refusal of the first setting leaves a single frame on the wire and a single line on
    // stdout.
    QTest::newRow("division refused") << Batch << 0x24 << QList<QByteArray>{Division10}
                                      << QByteArray("DIVISION=10 ER\n") << 2
                                      << "scales-cli: apply stopped at DIVISION=10: the module answered \"ER\"\n";
    // This row waits out the whole 5000 ms. An unanswered setting prints "none", stops the run and
    // exits with 3, distinct from the 2 of a refusal.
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

    // The profile is written under the name "batch" and the CLI is given that name, not a path.
    QVERIFY(FStation.WriteProfile("batch", profile));
    TAnsweringModule module;
    // Called once for each frame the module receives. Byte 1 is read unsigned so that codes above
    // 0x7F compare correctly, and it is compared with the low byte of refusedCode. An empty return
    // means the module stays silent.
    module.Answer = [refusedCode](const QByteArray& request) {
        if (std::uint8_t(request[1]) == (refusedCode & 0xFF))
            return refusedCode > 0xFF ? QByteArray() : QByteArray("ER");
        return QByteArray("OK");
    };
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", "batch"});
    QCOMPARE(r.ExitCode, status);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.ErrText(), error);
    // Requests holds each frame in arrival order. This checks which settings were sent, their
    // order, and that nothing followed a stop.
    QCOMPARE(module.Requests, frames);
}

void TestApply::refusedProfiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("profile");  // empty: none written
    QTest::addColumn<QString>("error");       // %1: the profile's path

    // The console's own reader and its messages.
    QTest::newRow("a value out of range")
        << "batch" << QByteArray("[PROFILE]\nDIVISION=10\nCAPACITY=30000\nPROTOCOL=17\n")
        << "scales-cli: Profile “batch”: PROTOCOL=17 is not a whole number from 0 to 16\n";
    QTest::newRow("no number") << "batch" << QByteArray("[PROFILE]\nFILTER=six\n")
                               << "scales-cli: Profile “batch”: FILTER=six is not a whole number from 0 to 9\n";
    QTest::newRow("division and preset") << "batch" << QByteArray("[PROFILE]\nDIVISION=10\nPRESET=1\n")
                                         << "scales-cli: Profile “batch”: DIVISION and PRESET cannot both be given\n";
    QTest::newRow("another preset's capacity")
        << "batch" << QByteArray("[PROFILE]\nPRESET=0\nCAPACITY=30000\n")
        << "scales-cli: Profile “batch”: CAPACITY=30000 is not the capacity 15000 of PRESET=0\n";
    QTest::newRow("nothing to send") << "batch" << QByteArray("[PROFILE]\nNAME=empty\nCLASS=III\n")
                                     << "scales-cli: Profile “batch” sets none of DIVISION, PRESET, CAPACITY, "
                                        "FILTER, PROTOCOL\n";
    // The profile is empty, so no file is written. The message carries the path the CLI looked in,
    // substituted for %1 in refusedProfiles.
    QTest::newRow("no such profile") << "missing" << QByteArray() << "scales-cli: There is no profile file %1\n";
    // No file is written here either, and the expected message has no %1, so it is compared as it
    // stands.
    QTest::newRow("a hidden name") << "..secret" << QByteArray()
                                   << "scales-cli: The profile name cannot start with “.”\n";
}

void TestApply::refusedProfiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, profile);
    QFETCH(QString, error);

    // An empty profile means the run finds no file at all.
    if (!profile.isEmpty())
        QVERIFY(FStation.WriteProfile(name, profile));
    TAnsweringModule module;
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", name});
    // Every refused profile exits with 1, separate from 2 (refused by the module) and 3 (no
    // answer).
    QCOMPARE(r.ExitCode, 1);
    // Built the same way the CLI resolves a name. For example, "missing" gives ConfigDir +
    // "/quorvane-scales/profiles/missing.ini".
    const QString path = FStation.ConfigDir() + "/quorvane-scales/profiles/" + name + ".ini";
    QCOMPARE(r.ErrText(), error.contains("%1") ? error.arg(path) : error);
    // Nothing reaches the port even when valid settings come before the bad one. In "a value out
    // of range", DIVISION and CAPACITY precede PROTOCOL=17, and still no byte is sent.
    QCOMPARE(module.Received, QByteArray());
}

// The whole batch against the simulated module, the profile given by path.
void TestApply::againstModuleSim()
{
    // The file is given by path and placed outside the profiles folder, so apply must accept a
    // path as well as a name.
    const QString path = FStation.FilePath("line-3.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Batch);
    f.close();
    // A separate simulated module process. IsValid must pass before its Port is used.
    TModuleSim module({"--rate", "20"});
    QVERIFY(module.IsValid());
    // With --json each setting yields one JSON object per stdout line, carrying "setting", "value"
    // and "answer".
    const TCliResult r = FStation.Run({"--json", "--port", module.Port, "apply", path});
    QCOMPARE(r.ExitCode, 0);
    const QList<QByteArray> lines = r.OutLines();
    QCOMPARE(lines.size(), 4);
    QStringList settings;
    for (const QByteArray& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QCOMPARE(o.value("answer").toString(), QString("OK"));
        // The "SETTING=value" text is rebuilt from the JSON fields, so the order can be compared
        // with the four frames of "all taken".
        settings << o.value("setting").toString() + "=" + QString::number(o.value("value").toInt());
    }
    QCOMPARE(settings, (QStringList{"DIVISION=10", "CAPACITY=30000", "FILTER=6", "PROTOCOL=15"}));
}

// A file that is not a profile is named for what it is.
void TestApply::notAProfile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");  // %1: the path
    QTest::newRow("FIFO") << "fifo" << "scales-cli: %1 is a FIFO, not a profile file\n";
    QTest::newRow("device") << "device" << "scales-cli: %1 is a device, not a profile file\n";
    QTest::newRow("folder") << "folder" << "scales-cli: %1 is a folder, not a profile file\n";
    QTest::newRow("too large") << "large" << "scales-cli: %1 is larger than 64 KiB, not a profile file\n";
}

void TestApply::notAProfile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = FStation.FilePath(kind + ".ini");
    // The content is a header plus 65536 ';' bytes, so a regular file holding it exceeds 64 KiB,
    // which the "large" row needs.
    QVERIFY(MakeOddFile(path, kind, "[PROFILE]\nFILTER=6\n" + QByteArray(64 * 1024, ';')));
    TAnsweringModule module;
    const TCliResult r = FStation.Run({"--port", module.Path(), "apply", path});
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(r.ErrText(), error.arg(path));
    // Each rejected kind of file is refused before any byte reaches the port.
    QCOMPARE(module.Received, QByteArray());
}

SCALES_TEST_CLASS("apply", TestApply);

#include "tst_apply.moc"
