// Profiles as INI files in a folder of the test's own: saved and loaded,
// the layout other tools read, names that are not safe file names, and
// files that are not profiles.
#include "CalibrationProfile.h"
#include "TestRunner.h"

#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace scales;
namespace fs = std::filesystem;

namespace {

// Builds the profile that the Example text describes, field for field, so tests can compare a
// parse of Example against it with ==. It uses division 5 g up to 15000 g, class III, and a load
// plan that rises to capacity and comes back down to 0.
TCalibrationProfile Batch()
{
    TCalibrationProfile p;
    p.Name = "Batch 2412";
    p.Range = TScaleRange::Single(5, 15000);
    p.Filter = 3;
    p.Protocol = 0;
    p.Class = TAccuracyClass::III;
    p.TestWeight = 15000;
    // Eight loads go up to the 15000 g capacity and back to 0; layout expects them written in this
    // order, comma-separated, on one LOADS line.
    p.Loads = {0, 100, 2500, 7500, 15000, 7500, 2500, 0};
    p.bRepeatability = true;
    p.bEccentricity = true;
    return p;
}

// Each test gets its own path inside a QTemporaryDir, so saves never touch a real profile folder
// and are deleted along with dir; the path is only built here, not created.
fs::path Folder(const QTemporaryDir& dir)
{
    return fs::path(dir.path().toStdString()) / "quorvane-scales" / "profiles";
}

// Creates any missing parent folders first, then writes in binary mode so newlines and odd bytes
// reach the file unchanged, as the bad-content and non-profile cases need.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Converts a message's text to QString so it can be checked against the expected refusals with
// QCOMPARE.
QString Text(const TCalibrationMessage& m)
{
    return QString::fromStdString(m.Text());
}

// Parsing this text gives Batch(); the trailing "; ..." notes on DIVISION and CLASS also check
// that comments after values are stripped. The NAME line does not name the loaded profile: the
// name passed in does.
const char* const Example = "[PROFILE]\n"
                            "NAME=Batch 2412\n"
                            "DIVISION=5          ; either DIVISION or PRESET (0|1), not both\n"
                            "CAPACITY=15000\n"
                            "FILTER=3\n"
                            "PROTOCOL=0\n"
                            "CLASS=III           ; III or IIII\n"
                            "TESTWEIGHT=15000\n"
                            "[PLAN]\n"
                            "LOADS=0,100,2500,7500,15000,7500,2500,0\n"
                            "REPEATABILITY=1\n"
                            "ECCENTRICITY=1\n";

}  // namespace

// Data-driven slots come in pairs: Qt runs each foo_data() to fill rows, then runs foo() once per
// row, which fetches the columns with QFETCH.
class TestProfile : public QObject {
    Q_OBJECT

private slots:
    void saveAndLoad_data();
    void saveAndLoad();
    void layout();
    void readsTheDocumentedExample();
    void commentsAndNumbers_data();
    void commentsAndNumbers();
    void moduleSettings_data();
    void moduleSettings();
    void names_data();
    void names();
    void badContents_data();
    void badContents();
    void notAProfileFile();
    void listAndRemove();
    void spanBand();
};

void TestProfile::saveAndLoad_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("division, loads, both optional tests") << 0;
    QTest::newRow("preset 1, default plan, class IIII") << 1;
    QTest::newRow("Chinese name, protocol 16, filter 9") << 2;
}

// Each variant changes Batch() in a different way, then the profile is saved and loaded back and
// must compare equal, including the derived plan and the setup's plan size.
void TestProfile::saveAndLoad()
{
    QFETCH(int, variant);
    TCalibrationProfile p = Batch();
    if (variant == 1) {
        // Preset 1 has a 30000 g maximum, so the test weight rises with it to stay within
        // capacity; empty Loads make Plan() fall back to its default, which must still survive the
        // round trip.
        p.Range = TScaleRange::Preset(1);
        p.Class = TAccuracyClass::IIII;
        p.Loads.clear();
        p.bEccentricity = false;
        p.TestWeight = 30000;
    } else if (variant == 2) {
        // A non-ASCII name checks that the name, which becomes the file name, round-trips as
        // UTF-8; 16 and 9 are the top of the PROTOCOL and FILTER ranges checked further down.
        p.Name = "二号线 批次 7";
        p.Protocol = 16;
        p.Filter = 9;
    }
    QTemporaryDir dir;
    const fs::path folder = Folder(dir);  // not there yet: made by the save
    p.Save(folder);
    const TCalibrationProfile back = TCalibrationProfile::Load(folder, p.Name);
    QVERIFY(back == p);
    QCOMPARE(back.Plan(), p.Plan());
    QCOMPARE(back.Setup().Plan.Size(), p.Plan().Size());

    // Saving again replaces the file; nothing else is left in the folder.
    p.Filter = 1;
    p.Save(folder);
    QCOMPARE(TCalibrationProfile::Load(folder, p.Name).Filter, 1);
    // Exactly one entry in the folder after two saves shows that the second save overwrote the
    // same file and left no other file beside it.
    QCOMPARE(int(std::distance(fs::directory_iterator(folder), fs::directory_iterator())), 1);
}

void TestProfile::layout()
{
    TCalibrationProfile p = Batch();
    // The exact bytes are fixed so that other tools reading the file can rely on key order,
    // section names and bare values with no comments or padding.
    QCOMPARE(QByteArray::fromStdString(p.IniText()), QByteArray("[PROFILE]\n"
                                                                 "NAME=Batch 2412\n"
                                                                 "DIVISION=5\n"
                                                                 "CAPACITY=15000\n"
                                                                 "FILTER=3\n"
                                                                 "PROTOCOL=0\n"
                                                                 "CLASS=III\n"
                                                                 "TESTWEIGHT=15000\n"
                                                                 "[PLAN]\n"
                                                                 "LOADS=0,100,2500,7500,15000,7500,2500,0\n"
                                                                 "REPEATABILITY=1\n"
                                                                 "ECCENTRICITY=1\n"));
    p.Range = TScaleRange::Preset(0);
    p.Loads.clear();
    p.bRepeatability = p.bEccentricity = false;
    // A preset brings its own capacity: a CAPACITY line after it would end it.
    QVERIFY(QByteArray::fromStdString(p.IniText()).contains("\nPRESET=0\nFILTER=3\n"));
    QVERIFY(!QByteArray::fromStdString(p.IniText()).contains("CAPACITY"));
    // An empty plan still writes LOADS with nothing after '=', and disabled tests are written as 0
    // rather than left out.
    QVERIFY(QByteArray::fromStdString(p.IniText()).contains("\nLOADS=\nREPEATABILITY=0\nECCENTRICITY=0\n"));
}

void TestProfile::readsTheDocumentedExample()
{
    // FromIniText parses text already in memory, so the example is checked without any file.
    const TCalibrationProfile p = TCalibrationProfile::FromIniText(Example, "Batch 2412");
    QVERIFY(p == Batch());
    // Keys and sections match without regard to case.
    std::string lower = Example;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Lowercasing also turned the CLASS value into "iii", and only that is put back; 9 is the
    // length of "class=iii". The lowercased NAME value does not matter, because the name comes
    // from the argument.
    QVERIFY(TCalibrationProfile::FromIniText(lower.replace(lower.find("class=iii"), 9, "class=III"), "Batch 2412") ==
            Batch());
}

// A trailing "; comment" on any value, and numbers by the operator's rule.
void TestProfile::commentsAndNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a comment on every value")
        << QByteArray("[PROFILE]\nNAME=Batch 2412 ; the name the file has counts\nDIVISION=5 ; e\nCAPACITY=15000\t; Max\n"
                      "FILTER=3 ;\nPROTOCOL=0 ; continuous\nCLASS=III ; class\nTESTWEIGHT=15000 ; 15 kg\n"
                      "[PLAN]\nLOADS=0,100,2500,7500,15000,7500,2500,0 ; up and down\nREPEATABILITY=1 ; yes\n"
                      "ECCENTRICITY=1 ; yes\n");
    // $ works as a hexadecimal prefix just like 0x: $5 is 5, 0x3A98 is 15000 and $9C4 is 2500, so
    // the text equals Batch(). Spaces around list items and a leading + are also accepted.
    QTest::newRow("hexadecimal and signs")
        << QByteArray("[PROFILE]\nDIVISION=$5\nCAPACITY=0x3A98\nFILTER=+3\nPROTOCOL=0\nCLASS=III\nTESTWEIGHT=15000\n"
                      "[PLAN]\nLOADS=0, 100 ,$9C4,7500,15000,7500,2500,0\nREPEATABILITY=1\nECCENTRICITY=$1\n");
    // The NAME value in the text is ignored in favour of the name argument, so changing it leaves
    // the result equal to Batch().
    QTest::newRow("another NAME than the file's")
        << QByteArray(Example).replace("NAME=Batch 2412", "NAME=something else");
}

void TestProfile::commentsAndNumbers()
{
    QFETCH(QByteArray, text);
    // Every row must parse to exactly Batch(); a thrown ECalibrationError would fail the test.
    QVERIFY(TCalibrationProfile::FromIniText(text.toStdString(), "Batch 2412") == Batch());
}

// The module settings alone, as scales-cli apply reads them: by the same
// reader, each may be missing, and the preset's own capacity is not sent.
void TestProfile::moduleSettings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("sequence");  // or the refusal
    // Each step is a command code in hexadecimal, a colon and the value, in the order
    // SettingsSequence returns them. The example yields four steps because NAME, CLASS, TESTWEIGHT
    // and the [PLAN] keys produce none.
    QTest::newRow("the example") << QByteArray(Example) << "24:5 25:15000 35:3 31:0";
    QTest::newRow("only a filter") << QByteArray("[PROFILE]\nFILTER=6 ; quieter\n") << "35:6";
    // A CAPACITY that matches the preset's own maximum is accepted but not sent, so only the
    // preset and filter steps appear; the lowercase section and keys are still read.
    QTest::newRow("a preset and its capacity") << QByteArray("[profile]\npreset=1\ncapacity=30000\nfilter=6\n")
                                               << "29:1 35:6";
    // Unlike Load, this reader does not require CAPACITY; $A is 10 in hexadecimal.
    QTest::newRow("a division without capacity") << QByteArray("[PROFILE]\nDIVISION=$A\n") << "24:10";
    QTest::newRow("another preset's capacity") << QByteArray("[PROFILE]\nPRESET=0\nCAPACITY=30000\n")
                                               << "配置“b”：CAPACITY=30000 不是 PRESET=0 的最大秤量 15000";
    QTest::newRow("division and preset") << QByteArray("[PROFILE]\nDIVISION=10\nPRESET=1\n")
                                         << "配置“b”：DIVISION 与 PRESET 只能有一个";
    QTest::newRow("protocol 17") << QByteArray("[PROFILE]\nPROTOCOL=17\n") << "配置“b”：PROTOCOL=17 不是 0 到 16 之间的整数";
    // A text with none of the module settings is refused rather than producing an empty sequence.
    QTest::newRow("nothing to send") << QByteArray("[PROFILE]\nNAME=empty\nCLASS=III\n")
                                     << "配置“b”没有设置 DIVISION、PRESET、CAPACITY、FILTER、PROTOCOL 中的任何一项";
}

void TestProfile::moduleSettings()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, sequence);
    QString got;
    // A refusal is turned into its message text, so one string column covers both accepted and
    // refused rows.
    try {
        QStringList steps;
        for (const TSetting& s : SettingsSequence(TCalibrationProfile::SettingsFromIniText(text.toStdString(), "b")))
            steps << QStringLiteral("%1:%2").arg(CommandSpec(s.Command).Code, 0, 16).arg(s.Value);
        got = steps.join(' ');
    } catch (const ECalibrationError& e) {
        got = Text(e.Message());
    }
    QCOMPARE(got, sequence);
}

void TestProfile::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::newRow("plain") << QByteArray("Batch 2412") << "";
    QTest::newRow("Chinese") << QByteArray("批次 7") << "";
    // 64 is the longest accepted name; the 65-character row gets a message giving the actual
    // count.
    QTest::newRow("64 characters") << QByteArray(64, 'p') << "";
    QTest::newRow("dots inside") << QByteArray("v1.2") << "";
    QTest::newRow("empty") << QByteArray() << "配置名称不能为空";
    QTest::newRow("65 characters") << QByteArray(65, 'p') << "配置名称最多 64 个字符，现有 65 个";
    QTest::newRow("a slash") << QByteArray("../etc/passwd") << "配置名称不能含有“/”";
    QTest::newRow("only a slash") << QByteArray("/") << "配置名称不能含有“/”";
    QTest::newRow("leading dot") << QByteArray(".hidden") << "配置名称不能以“.”开头";
    QTest::newRow("dot dot") << QByteArray("..") << "配置名称不能以“.”开头";
    // The explicit length 3 keeps the embedded NUL, which the C-string constructor would cut off.
    // Positions count from 1, so the NUL in "a\0b" is character 2.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << "配置名称在第 2 个字符处含有控制字符";
    QTest::newRow("line feed") << QByteArray("a\nb") << "配置名称在第 2 个字符处含有控制字符";
    QTest::newRow("escape") << QByteArray("\x1b[31m") << "配置名称在第 1 个字符处含有控制字符";
    QTest::newRow("not UTF-8") << QByteArray("\xFF\xFE") << "配置名称不是有效的 UTF-8 文本";
}

void TestProfile::names()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, message);
    const std::string n = name.toStdString();
    // CheckName returns the fault message, or nothing when the name is accepted; an empty expected
    // message stands for no fault.
    const auto fault = TCalibrationProfile::CheckName(n);
    QCOMPARE(fault ? Text(*fault) : QString(), message);

    QTemporaryDir dir;
    TCalibrationProfile p = Batch();
    p.Name = n;
    // An accepted name must also work as a file name, so the profile is saved and loaded back
    // unchanged.
    if (message.isEmpty()) {
        p.Save(Folder(dir));
        QVERIFY(TCalibrationProfile::Load(Folder(dir), n) == p);
        return;
    }
    // Refused before any file is touched.
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, p.Save(Folder(dir)));
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TCalibrationProfile::Load(Folder(dir), n));
    // The folder is never created, which shows that Save and Load check the name before creating
    // or opening anything.
    QVERIFY(!fs::exists(Folder(dir)));
}

void TestProfile::badContents_data()
{
    QTest::addColumn<QByteArray>("from");  // replaced in the example
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    // The replacement is empty, so the whole CAPACITY line is removed.
    QTest::newRow("no capacity") << QByteArray("CAPACITY=15000\n") << QByteArray() << "配置“b”缺少 CAPACITY";
    QTest::newRow("division and preset") << QByteArray("CAPACITY") << QByteArray("PRESET=0\nCAPACITY")
                                         << "配置“b”：DIVISION 与 PRESET 只能有一个";
    // The trailing space keeps the match inside the DIVISION line, before its comment. The unknown
    // key X is not an error, so the fault reported is the missing DIVISION or PRESET.
    QTest::newRow("neither") << QByteArray("DIVISION=5 ") << QByteArray("X=5 ") << "配置“b”缺少 DIVISION 或 PRESET";
    QTest::newRow("preset 2") << QByteArray("DIVISION=5 ") << QByteArray("PRESET=2 ")
                              << "配置“b”：PRESET=2 不是 0 到 1 之间的整数";
    // With PRESET=1, the existing CAPACITY=15000 no longer matches that preset's 30000 g maximum.
    QTest::newRow("capacity not the preset's") << QByteArray("DIVISION=5 ") << QByteArray("PRESET=1 ")
                                               << "配置“b”：CAPACITY=15000 不是 PRESET=1 的最大秤量 30000";
    QTest::newRow("class II") << QByteArray("CLASS=III ") << QByteArray("CLASS=II ") << "配置“b”：CLASS=II 应为 III 或 IIII";
    QTest::newRow("filter 10") << QByteArray("FILTER=3") << QByteArray("FILTER=10")
                               << "配置“b”：FILTER=10 不是 0 到 9 之间的整数";
    QTest::newRow("filter as a word") << QByteArray("FILTER=3") << QByteArray("FILTER=three")
                                      << "配置“b”：FILTER=three 不是 0 到 9 之间的整数";
    QTest::newRow("division 0") << QByteArray("DIVISION=5 ") << QByteArray("DIVISION=0 ")
                                << "配置“b”：DIVISION=0 不是 1 到 65535 之间的整数";
    QTest::newRow("capacity below e") << QByteArray("CAPACITY=15000") << QByteArray("CAPACITY=4")
                                      << "配置“b”：最大秤量 4 g 应在分度值 5 g 到 2147483647 g 之间";
    // The upper limit for the test weight is the capacity, 15000 g here.
    QTest::newRow("test weight above Max") << QByteArray("TESTWEIGHT=15000") << QByteArray("TESTWEIGHT=15001")
                                           << "配置“b”：TESTWEIGHT=15001 不是 1 到 15000 之间的整数";
    // Loads may go up to capacity plus 9 divisions: 15000 + 9 × 5 = 15045 g, so 15046 is refused;
    // decimals and empty items get the same message.
    QTest::newRow("a load above Max + 9 e") << QByteArray("7500,2500,0\n") << QByteArray("7500,15046,0\n")
                                            << "配置“b”：LOADS 中的“15046”不是 0 到 15045 g 之间的整克数";
    QTest::newRow("a load with decimals") << QByteArray("7500,2500,0\n") << QByteArray("7500,2500.5,0\n")
                                          << "配置“b”：LOADS 中的“2500.5”不是 0 到 15045 g 之间的整克数";
    QTest::newRow("an empty load") << QByteArray("7500,2500,0\n") << QByteArray("7500,,0\n")
                                   << "配置“b”：LOADS 中的“”不是 0 到 15045 g 之间的整克数";
    QTest::newRow("repeatability 2") << QByteArray("REPEATABILITY=1") << QByteArray("REPEATABILITY=2")
                                     << "配置“b”：REPEATABILITY=2 不是 0 到 1 之间的整数";
    // SPANBAND is not in the example, so these rows add it after TESTWEIGHT; values from 1 to 50
    // are accepted.
    QTest::newRow("span band 0 %") << QByteArray("TESTWEIGHT=15000\n") << QByteArray("TESTWEIGHT=15000\nSPANBAND=0\n")
                                   << "配置“b”：SPANBAND=0 不是 1 到 50 之间的整数";
    QTest::newRow("span band 51 %") << QByteArray("TESTWEIGHT=15000\n") << QByteArray("TESTWEIGHT=15000\nSPANBAND=51\n")
                                    << "配置“b”：SPANBAND=51 不是 1 到 50 之间的整数";
}

void TestProfile::badContents()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    // Each row edits a copy of Example by replacing the first occurrence of from with to. The
    // QVERIFY catches a row whose from no longer matches, which would otherwise test the unchanged
    // example.
    QByteArray text(Example);
    QVERIFY(text.contains(from));
    text.replace(text.indexOf(from), from.size(), to);
    QTemporaryDir dir;
    // The file is named after the profile, so "b" gives b.ini, and the messages quote that name.
    Write(Folder(dir) / "b.ini", text.toStdString());
    try {
        TCalibrationProfile::Load(Folder(dir), "b");
        QFAIL("accepted");
    } catch (const ECalibrationError& e) {
        QCOMPARE(Text(e.Message()), message);
    }
}

void TestProfile::notAProfileFile()
{
    QTemporaryDir dir;
    const fs::path folder = Folder(dir);
    // Returns the refusal text, or an empty string if Load succeeded, which then fails the
    // comparisons below.
    auto refusal = [&](const std::string& name) {
        try {
            TCalibrationProfile::Load(folder, name);
        } catch (const ECalibrationError& e) {
            return Text(e.Message());
        }
        return QString();
    };
    // A missing file is reported by profile name rather than by path.
    QCOMPARE(refusal("missing"), QString("没有名为“missing”的配置"));

    // Each named for what it is.
    fs::create_directories(folder / "a folder.ini");
    // Only the end of the message is compared; the text before the file name is not fixed by this
    // test.
    QVERIFY(refusal("a folder").endsWith("a folder.ini 是文件夹，不是配置文件"));

    // A FIFO would block the read: refused without opening it.
    QCOMPARE(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
    QVERIFY(refusal("fifo").endsWith("fifo.ini 是 FIFO，不是配置文件"));

    // The link's target is what gets judged, so a symlink to a device is refused as a device.
    fs::create_symlink("/dev/zero", folder / "zero.ini");
    QVERIFY(refusal("zero").endsWith("zero.ini 是设备，不是配置文件"));

    // One byte over MaxFileSize is enough for a refusal on size alone, whatever the content.
    Write(folder / "huge.ini", std::string(TCalibrationProfile::MaxFileSize + 1, ';'));
    QVERIFY(refusal("huge").endsWith("huge.ini 大于 64 KiB，不是配置文件"));

    Write(folder / "binary.ini", std::string("\0\xFF\xFE\x01", 4));
    // These bytes pass the file-type and size checks and are refused only by the parser, which
    // finds no DIVISION or PRESET line.
    QCOMPARE(refusal("binary"), QString("配置“binary”缺少 DIVISION 或 PRESET"));
}

void TestProfile::listAndRemove()
{
    QTemporaryDir dir;
    const fs::path folder = Folder(dir);
    // A folder that does not exist lists as empty instead of throwing.
    QVERIFY(TCalibrationProfile::List(folder).empty());  // no folder yet
    TCalibrationProfile p = Batch();
    for (const char* name : {"b line", "a line", "批次"}) {
        p.Name = name;
        p.Save(folder);
    }
    // A name with a leading dot can never be a profile name, so List skips this file; it also
    // skips files that do not end in .ini and folders named *.ini.
    Write(folder / ".a line.1234.ini", "left over");
    Write(folder / "notes.txt", "not a profile");
    fs::create_directories(folder / "dir.ini");
    // Names come back without .ini and sorted in ascending order, whatever order they were saved
    // in.
    QCOMPARE(TCalibrationProfile::List(folder), (std::vector<std::string>{"a line", "b line", "批次"}));

    TCalibrationProfile::Remove(folder, "a line");
    QCOMPARE(TCalibrationProfile::List(folder), (std::vector<std::string>{"b line", "批次"}));
    // Removing a profile that no longer exists throws, and so does removing one whose name
    // CheckName refuses.
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TCalibrationProfile::Remove(folder, "a line"));
    QVERIFY_THROWS_EXCEPTION(ECalibrationError, TCalibrationProfile::Remove(folder, "../x"));
}

// The span band: 5 % when not given, written only when it differs, and
// handed to the run's setup.
void TestProfile::spanBand()
{
    TCalibrationProfile p = TCalibrationProfile::FromIniText(Example, "Batch 2412");
    // The band is 5 when SPANBAND is absent, and that default is not written back, so the bytes
    // fixed in layout stay the same.
    QCOMPARE(p.SpanBandPercent, 5);
    QVERIFY(p.IniText().find("SPANBAND") == std::string::npos);
    p.SpanBandPercent = 12;
    QVERIFY(p.IniText().find("\nSPANBAND=12\n") != std::string::npos);
    // A band other than the default is written on its own line and reads back equal.
    QCOMPARE(TCalibrationProfile::FromIniText(p.IniText(), "Batch 2412"), p);
    QCOMPARE(p.Setup().SpanBandPercent, 12);
}

SCALES_TEST_CLASS("profile", TestProfile);

#include "tst_profile.moc"
