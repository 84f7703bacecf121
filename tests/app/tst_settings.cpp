// iap.ini: what start-up reads, what shutdown writes, and that writing never
// loses or damages what the file held.
#include "Watchdog.h"

#include "AppShell.h"
#include "ExpectThrow.h"
#include "Settings.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// An empty array already means an empty file, so rows use this marker when no file should be made
// at all.
const QByteArray NoFile = "<no file>";

// A hand-kept file: a leading comment block, a UTF-8 comment without BOM,
// odd spacing and case, the password, foreign sections and keys, a line the
// reader skips, a second [PARA], a comment at the very end and no final
// line break.
const QByteArray RichFile =
    "; QUORVANE Scales settings\n"
    "; 秤台 3 号 (bench 3)\n"
    "\n"
    "[Communication]\n"
    "Com = com3   \n"
    "# 波特率\n"
    "BaudRate=9600\n"
    "Parity=N\n"
    "\n"
    "[PARA]\n"
    "LANGUAGE=2052\n"
    "CALPASSWORD=$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g\n"
    "\n"
    "[Operator]\n"
    "name=张三\n"
    "not a key line\n"
    "[para]\n"
    "late=1\n"
    "; end";

// The marker stands in for a file that cannot be opened, so a missing file never equals an
// expected empty content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// The expected message for a failed write names the absolute path with native separators.
QString WriteError(const QString& path)
{
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// Hidden entries are listed too, so a temporary file left next to iap.ini by a write would show
// up.
QStringList Leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Lowers the file size limit so that writes beyond it fail as on a full disk;
// SIGXFSZ is ignored so the write returns an error instead of ending the test.
class TFileSizeLimit {
public:
    // The old limit and handler are saved first so that the destructor can restore both. Only the
    // soft limit (rlim_cur) is lowered, and the hard limit stays, so setting the old value back
    // needs no privilege.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = FOld;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// Makes a settings path that cannot be written; returns it.
using TUnwritable = std::function<QString(const QTemporaryDir& dir)>;

// Child of the kill test: rewrites iap.ini with alternating values and
// reports each finished write on stdout until it is killed.
int WriteLoop(int argc, char** argv)
{
    // The child needs the mode word and the path. Odd passes write COM1/9600 and even passes
    // COM22/115200, which match "one" and "two" in killedWhileWriting.
    if (argc != 3)
        return 2;
    for (unsigned i = 0;; ++i) {
        WriteCommSettingsFile(QString::fromLocal8Bit(argv[2]), i % 2 ? "COM1" : "COM22", i % 2 ? "9600" : "115200");
        std::fputs("written\n", stdout);
        std::fflush(stdout);
    }
}

}  // namespace

// These declarations let a std::function be a Qt Test data column, which QTest::addColumn
// requires.
Q_DECLARE_METATYPE(TUnwritable)
// Puts what stands at the settings path before the test; false when it could not.
using TIniSetUp = std::function<bool(const QString& ini)>;
Q_DECLARE_METATYPE(TIniSetUp)
SCALES_TEST_CHILD_MODE("--write-loop", WriteLoop);

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void recordsDatabase_data();
    void recordsDatabase();
    void read_data();
    void read();
    void readUnreadable_data();
    void readUnreadable();
    void notRegular_data();
    void notRegular();
    void danglingLink();
    void write_data();
    void write();
    void writeFile_data();
    void writeFile();
    void writeSymlink();
    void writeFails_data();
    void writeFails();
    void writeDiskFull();
    void killedWhileWriting();
    void restartRestoresPortAndBaud();
};

// [RECORDS] DATABASE= comes from the same reader as the window's settings.
void TestSettings::recordsDatabase_data()
{
    // Only DATABASE in [RECORDS] counts; section and key names match in any case, the value is
    // trimmed, and an empty value reads as an empty string.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("database");
    QTest::newRow("none") << QByteArray("[COMMUNICATION]\nCOM=COM3\n") << QString();
    QTest::newRow("service") << QByteArray("[COMMUNICATION]\nCOM=COM3\n[RECORDS]\nDATABASE=service=factory\n")
                             << QStringLiteral("service=factory");
    QTest::newRow("names in any case") << QByteArray("[records]\r\ndatabase = host=db.line3 dbname=scales \r\n")
                                       << QStringLiteral("host=db.line3 dbname=scales");
    QTest::newRow("other section") << QByteArray("[PARA]\nDATABASE=service=factory\n") << QString();
    QTest::newRow("empty") << QByteArray("[RECORDS]\nDATABASE=\n") << QString();
}

// Both the reader of text in memory and the reader of a file must give the same value.
void TestSettings::recordsDatabase()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, database);
    QCOMPARE(SettingsFromText(ini)->RecordsDatabase, database);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iap.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    QCOMPARE(ReadSettingsFile(path).RecordsDatabase, database);
}

// The defaults when nothing is set are an empty COM, 9600, 1033 and an empty password.
void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("password");

    QTest::newRow("no file") << NoFile << "" << "9600" << 1033u << "";
    QTest::newRow("empty file") << QByteArray() << "" << "9600" << 1033u << "";
    QTest::newRow("COM=com3 as written") << QByteArray("[COMMUNICATION]\nCOM=com3\n") << "com3" << "9600" << 1033u << "";
    QTest::newRow("BAUDRATE=14400") << QByteArray("[COMMUNICATION]\nBAUDRATE=14400\n") << "" << "14400" << 1033u << "";
    // An explicit empty BAUDRATE stays empty; 9600 applies only when the key is absent.
    QTest::newRow("BAUDRATE= is empty, not the default")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nBAUDRATE=\n") << "COM1" << "" << 1033u << "";
    QTest::newRow("names in any case")
        << QByteArray("[communication]\ncom=COM3\nbaudRate=19200\n[Para]\nLanguage=2052\ncalpassword=x\n")
        << "COM3" << "19200" << 2052u << "x";
    QTest::newRow("typed device path") << QByteArray("[COMMUNICATION]\nCOM=/dev/pts/3\n") << "/dev/pts/3" << "9600" << 1033u << "";
    QTest::newRow("UTF-8 value") << QByteArray("[COMMUNICATION]\nCOM=串口一\n") << "串口一" << "9600" << 1033u << "";
    QTest::newRow("spaces around = and value")
        << QByteArray("[ COMMUNICATION ]\n  COM  =  COM4  \n") << "COM4" << "9600" << 1033u << "";
    QTest::newRow("CRLF and BOM")
        << QByteArray("\xEF\xBB\xBF[COMMUNICATION]\r\nCOM=COM5\r\nBAUDRATE=4800\r\n") << "COM5" << "4800" << 1033u << "";
    // Keys before any header, or in another section, are ignored even under the same names.
    QTest::newRow("keys of other sections do not count")
        << QByteArray("COM=COM8\n[PARA]\nCOM=COM9\nBAUDRATE=1200\n[COMMUNICATION]\n") << "" << "9600" << 1033u << "";
    // Section names match in any case, and the last of the repeated keys across repeated sections
    // wins, here COM3.
    QTest::newRow("the last of repeated keys and sections counts")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nCOM=COM2\n[X]\n[communication]\nCOM=COM3\n") << "COM3" << "9600" << 1033u << "";
    QTest::newRow("Argon2id password with = and ,")
        << QByteArray("[PARA]\nCALPASSWORD=$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\n")
        << "" << "9600" << 1033u << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
    // From the rich file, "Com = com3   " reads as "com3" with the blanks trimmed; the second
    // [para] section does not change LANGUAGE.
    QTest::newRow("the rich file") << RichFile << "com3" << "9600" << 2052u << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g";

    // LANGUAGE: a number as the platform's integer reader takes it, else 1033.
    const std::pair<const char*, uint> languages[] = {
        {"2057", 2057u}, {"$804", 2052u}, {"0x404", 1028u}, {"+1031", 1031u}, {"4294967295", 4294967295u},
        {"", 1033u}, {"abc", 1033u}, {"20 52", 1033u}, {"2052x", 1033u}, {"-1", 1033u}, {"4294967296", 1033u},
        {"$", 1033u}, {"0x123456789", 1033u},
    };
    // For example, "$804" and "0x404" read as hexadecimal 2052 and 1028. "4294967296" is one past
    // the largest 32-bit unsigned value, and "-1" is rejected, so both fall back to 1033.
    for (const auto& [text, id] : languages)
        QTest::addRow("LANGUAGE=%s", text) << (QByteArray("[PARA]\nLANGUAGE=") + text + "\n") << "" << "9600" << id << "";
}

void TestSettings::read()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    if (file != NoFile)
        WriteFile(ini, file);

    // The values are read through TAppShell, as start-up reads them.
    const TStartupSettings s = TAppShell().ReadSettings(ini);
    QTEST(s.Com, "com");
    QTEST(s.BaudRate, "baud");
    QTEST(uint(s.Language), "language");
    QTEST(s.CalPassword, "password");
}

void TestSettings::readUnreadable_data()
{
    // Root reads any file, so these are files nobody can read.
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory") << "directory";
    QTest::newRow("fails on read") << "read error";
}

// Both kinds must throw nothing and give exactly the values a missing file gives.
void TestSettings::readUnreadable()
{
    // Read as a missing file: every default, nothing reported.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    if (kind == "directory")
        QVERIFY(QDir().mkdir(ini));
    else
        QVERIFY(QFile::link("/proc/self/mem", ini));  // opens, then fails on read
    TStartupSettings s;
    QCOMPARE(ThrownMessage<Exception>([&] { s = ReadSettingsFile(ini); }), QStringLiteral("<no exception>"));
    QCOMPARE(s.Com, QString());
    QCOMPARE(s.BaudRate, QStringLiteral("9600"));
    QCOMPARE(s.Language, 1033u);
    QCOMPARE(s.CalPassword, QString());
}

void TestSettings::notRegular_data()
{
    // Each one hung the console or read until memory ran out.
    QTest::addColumn<TIniSetUp>("setUp");
    QTest::addColumn<QString>("kind");  // for the watchdog's message
    // What start-up makes of it: no regular file cannot be read and gives
    // the defaults, as a missing one does; an oversized one is reported.
    QTest::addColumn<QString>("readError");
    // An empty readError marks rows whose reading must give the defaults without an exception.
    const QString defaults;
    QTest::newRow("FIFO") << TIniSetUp([](const QString& ini) {
        return mkfifo(QFile::encodeName(ini).constData(), 0644) == 0;
    }) << "FIFO" << defaults;
    QTest::newRow("link to /dev/zero") << TIniSetUp([](const QString& ini) {
        return QFile::link("/dev/zero", ini);
    }) << "link to /dev/zero" << defaults;
    QTest::newRow("larger than 16 MB") << TIniSetUp([](const QString& ini) {
        QFile f(ini);
        // The file is one byte over MaxSettingsBytes.
        return f.open(QIODevice::WriteOnly) && f.resize(MaxSettingsBytes + 1);  // sparse: no 16 MB written
    }) << "larger than 16 MB" << "Unable to read %1";
}

// The shape of the path is recorded first (link or not, link target, size, or -1 when it is no
// regular file), so it can be compared after the read and the write.
void TestSettings::notRegular()
{
    // Not taken in at start, not replaced at shutdown, and neither call waits.
    QFETCH(TIniSetUp, setUp);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    QVERIFY(setUp(ini));
    const QFileInfo placed(ini);
    const bool wasLink = placed.isSymLink();
    const QString linkTarget = placed.symLinkTarget();
    const qint64 placedSize = placed.isFile() ? placed.size() : -1;

    {
        QFETCH(QString, readError);
        const TWatchdog watchdog("reading " + kind.toStdString());
        TStartupSettings s;
        // BaudRate is preset, so the later check for 9600 shows that defaults were returned rather
        // than s being left untouched.
        s.BaudRate = "<not read>";
        const QString thrown = ThrownMessage<EIniFileException>([&] { s = ReadSettingsFile(ini); });
        if (readError.isEmpty()) {
            QCOMPARE(thrown, QStringLiteral("<no exception>"));
            QCOMPARE(s.BaudRate, QStringLiteral("9600"));
        } else {
            QCOMPARE(thrown, readError.arg(ini));
        }
    }
    {
        const TWatchdog watchdog("writing " + kind.toStdString());
        try {
            // Every kind, including the link to /dev/zero and the oversized file, must be refused
            // with the write error rather than replaced.
            WriteCommSettingsFile(ini, "COM3", "19200");
            QFAIL("no exception");
        } catch (const EIniFileException& e) {
            QCOMPARE(e.Message(), WriteError(ini));
        }
    }
    // Left as it was, and nothing beside it.
    const QFileInfo after(ini);
    QCOMPARE(after.isSymLink(), wasLink);
    QCOMPARE(after.symLinkTarget(), linkTarget);
    QCOMPARE(after.isFile() ? after.size() : -1, placedSize);
    QVERIFY(after.exists());
    // The System filter also lists FIFOs and broken links, so any entry left by the write would
    // show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{"iap.ini"});
}

// The write goes through the link: it creates the target with the three lines and leaves the link
// in place.
void TestSettings::danglingLink()
{
    // A link whose target is not there yet reads as no file; the first
    // shutdown creates the target and the link stays.
    QTemporaryDir dir;
    const QString target = dir.filePath("shared.ini");
    const QString ini = dir.filePath("iap.ini");
    QVERIFY(QFile::link(target, ini));

    const TStartupSettings s = ReadSettingsFile(ini);
    QCOMPARE(s.Com, QString());
    QCOMPARE(s.BaudRate, QStringLiteral("9600"));
    WriteCommSettingsFile(ini, "COM3", "19200");
    QCOMPARE(QFileInfo(ini).symLinkTarget(), target);
    QCOMPARE(ReadAll(target), QByteArray("[COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n"));
    QCOMPARE(ReadSettingsFile(ini).BaudRate, QStringLiteral("19200"));
}

// These rows call SetCommSettings on text in memory, so no file is involved.
void TestSettings::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("nothing yet: the three lines") << QByteArray() << "COM3" << "19200"
                                                  << QByteArray("[COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n");
    QTest::newRow("empty texts as empty values") << QByteArray() << "" << ""
                                                 << QByteArray("[COMMUNICATION]\nCOM=\nBAUDRATE=\n");
    {
        QByteArray after = RichFile;
        after.replace("Com = com3   \n", "Com = COM7   \n").replace("BaudRate=9600\n", "BaudRate=115200\n");
        QTest::newRow("rich file: only the two values change") << RichFile << "COM7" << "115200" << after;
    }
    // Writing the values the file already holds gives the same bytes back, with comments, spacing
    // and case untouched.
    QTest::newRow("same values: byte for byte the same") << RichFile << "com3" << "9600" << RichFile;
    QTest::newRow("section missing: appended")
        << QByteArray("[PARA]\nLANGUAGE=1033\n") << "COM1" << "9600"
        << QByteArray("[PARA]\nLANGUAGE=1033\n[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n");
    QTest::newRow("section missing, no final line break")
        << QByteArray("[PARA]\nLANGUAGE=1033") << "COM1" << "9600"
        << QByteArray("[PARA]\nLANGUAGE=1033\n[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n");
    QTest::newRow("CRLF file keeps CRLF")
        << QByteArray("[PARA]\r\nLANGUAGE=1033\r\n") << "COM1" << "9600"
        << QByteArray("[PARA]\r\nLANGUAGE=1033\r\n[COMMUNICATION]\r\nCOM=COM1\r\nBAUDRATE=9600\r\n");
    // A missing key goes right after the section's last key, so the comment before [PARA] stays
    // with [PARA].
    QTest::newRow("key missing: after the section's last key")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\n; about PARA\n[PARA]\n") << "COM2" << "1200"
        << QByteArray("[COMMUNICATION]\nCOM=COM2\nBAUDRATE=1200\n; about PARA\n[PARA]\n");
    QTest::newRow("empty section: right after its header")
        << QByteArray("[COMMUNICATION]\n\n[PARA]\nLANGUAGE=1033\n") << "COM2" << "1200"
        << QByteArray("[COMMUNICATION]\nCOM=COM2\nBAUDRATE=1200\n\n[PARA]\nLANGUAGE=1033\n");
    QTest::newRow("header is the last line, no line break")
        << QByteArray("[COMMUNICATION]") << "COM2" << "1200"
        << QByteArray("[COMMUNICATION]\nCOM=COM2\nBAUDRATE=1200\n");
    // The existing BAUDRATE line is edited in place, and COM, which is missing, is added after it.
    QTest::newRow("empty last value, no line break, other key missing")
        << QByteArray("[COMMUNICATION]\nBAUDRATE=") << "COM2" << "1200"
        << QByteArray("[COMMUNICATION]\nBAUDRATE=1200\nCOM=COM2\n");
    // The line edited is the last occurrence, the one the reader takes, even in a repeated section
    // with a lower-case name.
    QTest::newRow("repeated: the line the reader takes")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nCOM=COM2\n[communication]\nbaudrate=4800\nBAUDRATE=1200\n") << "COM3" << "9600"
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nCOM=COM3\n[communication]\nbaudrate=4800\nBAUDRATE=9600\n");
    QTest::newRow("keys elsewhere untouched")
        << QByteArray("COM=top\n[PARA]\nCOM=para\n[COMMUNICATION]\nCOM=COM1\n") << "COM4" << "9600"
        << QByteArray("COM=top\n[PARA]\nCOM=para\n[COMMUNICATION]\nCOM=COM4\nBAUDRATE=9600\n");
    // A header without its closing bracket starts no section, so a new [COMMUNICATION] section is
    // appended.
    QTest::newRow("broken header is no section of ours")
        << QByteArray("[COMMUNICATION\nCOM=COM1\n") << "COM4" << "9600"
        << QByteArray("[COMMUNICATION\nCOM=COM1\n[COMMUNICATION]\nCOM=COM4\nBAUDRATE=9600\n");
    // With no live key in the section, the new keys go right after the header, ahead of the
    // commented-out lines.
    QTest::newRow("commented-out keys untouched")
        << QByteArray("[COMMUNICATION]\n;COM=COM1\n#BAUDRATE=1200\n") << "COM4" << "9600"
        << QByteArray("[COMMUNICATION]\nCOM=COM4\nBAUDRATE=9600\n;COM=COM1\n#BAUDRATE=1200\n");
    QTest::newRow("BOM kept")
        << QByteArray("\xEF\xBB\xBF[COMMUNICATION]\nCOM=COM1\nBAUDRATE=1200\n") << "COM4" << "9600"
        << QByteArray("\xEF\xBB\xBF[COMMUNICATION]\nCOM=COM4\nBAUDRATE=9600\n");
    // The new section goes in before the NUL, and the bytes from the NUL on follow the edit
    // unchanged.
    QTest::newRow("text after a NUL stays behind the edit")
        << QByteArray("[PARA]\n") + QByteArray("\0junk\n", 6) << "COM4" << "9600"
        << QByteArray("[PARA]\n[COMMUNICATION]\nCOM=COM4\nBAUDRATE=9600\n") + QByteArray("\0junk\n", 6);
    // Line breaks are removed from a typed value: "COM4\n[PARA]\r\nCALPASSWORD=" becomes one COM
    // line, so the password line is neither added nor replaced.
    QTest::newRow("a typed text cannot add lines")
        << QByteArray("[PARA]\nCALPASSWORD=$argon2id$good\n") << "COM4\n[PARA]\r\nCALPASSWORD=" << "9600"
        << QByteArray("[PARA]\nCALPASSWORD=$argon2id$good\n[COMMUNICATION]\nCOM=COM4[PARA]CALPASSWORD=\nBAUDRATE=9600\n");
    // A '[' alone on its line: the reader takes the next text for the name.
    QTest::newRow("lone [ at the end: the new header stays whole")
        << QByteArray("[") << "COM3" << "19200" << QByteArray("[\n;\n[COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n");
    // A header spread over lines still counts as the section, so its COM line is edited in place.
    QTest::newRow("header split over lines")
        << QByteArray("[\n\n  COMMUNICATION]\nCOM=COM1\n") << "COM3" << "19200"
        << QByteArray("[\n\n  COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n");
    // The split header opens the last copy of the section, so it is its BAUDRATE, the one the
    // reader takes, that changes.
    QTest::newRow("split header repeats the section")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n[\nCOMMUNICATION]\nBAUDRATE=4800\n") << "COM1" << "38400"
        << QByteArray("[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n[\nCOMMUNICATION]\nBAUDRATE=38400\n");
    // Blanks around typed values are trimmed, so what is written is what the reader gives back.
    QTest::newRow("blanks around a typed value: written as read back")
        << QByteArray("[COMMUNICATION]\nCOM=COM1\n") << " COM5\t" << " 9600 "
        << QByteArray("[COMMUNICATION]\nCOM=COM5\nBAUDRATE=9600\n");
    // "[PARA]\r[COMMUNICATION]\n" ends the COM line with "\n", so the added BAUDRATE line also
    // ends in "\n".
    QTest::newRow("mixed breaks: added lines end as the line before them")
        << QByteArray("[PARA]\r[COMMUNICATION]\nCOM=COM1\n\n") << "COM2" << "1200"
        << QByteArray("[PARA]\r[COMMUNICATION]\nCOM=COM2\nBAUDRATE=1200\n\n");
    QTest::newRow("UTF-8 port name") << QByteArray() << "串口一" << "9600"
                                     << QByteArray("[COMMUNICATION]\nCOM=串口一\nBAUDRATE=9600\n");
}

// Besides the exact bytes, the written text is read back: the new values appear as the reader sees
// them, and LANGUAGE and the password are unchanged.
void TestSettings::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, com);
    QFETCH(QString, baud);
    QFETCH(QByteArray, after);

    const QByteArray written = SetCommSettings(before, com.toUtf8(), baud.toUtf8());
    QCOMPARE(written, after);

    // The reader sees the new values and everything else as before.
    const std::optional<TStartupSettings> was = SettingsFromText(before);
    const std::optional<TStartupSettings> now = SettingsFromText(written);
    QVERIFY(was && now);
    QCOMPARE(SetCommSettings(written, com.toUtf8(), baud.toUtf8()), written);  // the same again: no change
    // The expected COM drops line breaks first and then trims, which matches what the writer did
    // to the typed value.
    QCOMPARE(now->Com, com.remove('\n').remove('\r').trimmed());
    QCOMPARE(now->BaudRate, baud.trimmed());
    QCOMPARE(now->Language, was->Language);
    QCOMPARE(now->CalPassword, was->CalPassword);
}

void TestSettings::writeFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("created at first shutdown") << NoFile << QByteArray("[COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n");
    QByteArray after = RichFile;
    after.replace("Com = com3   \n", "Com = COM3   \n").replace("BaudRate=9600\n", "BaudRate=19200\n");
    QTest::newRow("rich file") << RichFile << after;
}

void TestSettings::writeFile()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    if (before != NoFile)
        WriteFile(ini, before);

    // The write goes through TAppShell, as at shutdown; the folder must then hold only iap.ini, so
    // no temporary file is left behind.
    TAppShell().WriteCommSettings(ini, "COM3", "19200");
    QTEST(ReadAll(ini), "after");
    QCOMPARE(Leftovers(dir.path()), QStringList{"iap.ini"});
}

// The write goes through the link into the shared file. The link stays a link, and the shared file
// keeps its mode.
void TestSettings::writeSymlink()
{
    // The link stays a link to the shared file, and the shared file is
    // updated with its permissions.
    QTemporaryDir dir;
    const QString target = dir.filePath("shared.ini");
    const QString ini = dir.filePath("iap.ini");
    WriteFile(target, "[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n");
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, ini));

    WriteCommSettingsFile(ini, "COM2", "4800");
    QCOMPARE(QFileInfo(ini).symLinkTarget(), target);
    QCOMPARE(ReadAll(target), QByteArray("[COMMUNICATION]\nCOM=COM2\nBAUDRATE=4800\n"));
    // The User flags describe whoever runs the test, so they are masked out and only the owner,
    // group and other bits are compared.
    QCOMPARE(QFileInfo(target).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

void TestSettings::writeFails_data()
{
    // Tests run as root, which ignores permissions: the failures are made
    // with paths no one can write. Each set-up returns the path to write
    // (empty when it could not make it) and may leave a file, named in
    // "kept", that must keep its "kept".
    QTest::addColumn<TUnwritable>("setUp");
    QTest::addColumn<QString>("kept");
    QTest::newRow("iap.ini is a directory") << TUnwritable([](const QTemporaryDir& dir) {
        const QString ini = dir.filePath("iap.ini");
        // An empty path makes writeFails stop at its QVERIFY instead of writing somewhere
        // unplanned.
        if (!QDir().mkdir(ini))
            return QString();
        WriteFile(ini + "/keep", "kept");
        return ini;
    }) << "iap.ini/keep";
    QTest::newRow("folder missing") << TUnwritable([](const QTemporaryDir& dir) {
        return dir.filePath("gone/iap.ini");
    }) << "";
    QTest::newRow("folder is a file") << TUnwritable([](const QTemporaryDir& dir) {
        WriteFile(dir.filePath("plain"), "kept");
        return dir.filePath("plain/iap.ini");
    }) << "plain";
}

// The folder listing taken before the write must be the same after it, so a failing write adds no
// file. For the directory row, the file inside is checked separately through "kept".
void TestSettings::writeFails()
{
    QFETCH(TUnwritable, setUp);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString ini = setUp(dir);
    QVERIFY(!ini.isEmpty());
    const QStringList before = Leftovers(dir.path());

    QCOMPARE(ThrownMessage<Exception>([&] { TAppShell().WriteCommSettings(ini, "COM3", "19200"); }), WriteError(ini));
    QCOMPARE(Leftovers(dir.path()), before);
    if (!kept.isEmpty())
        QCOMPARE(ReadAll(dir.filePath(kept)), QByteArray("kept"));
}

// 64 bytes is smaller than the new content, so the write cannot finish. The old file must remain
// byte for byte, with nothing left beside it. The limit is lifted when the lambda ends, before the
// file is read back.
void TestSettings::writeDiskFull()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    WriteFile(ini, RichFile);
    QCOMPARE(ThrownMessage<EIniFileException>([&] {
                 const TFileSizeLimit full(64);  // smaller than the file
                 WriteCommSettingsFile(ini, "COM3", "19200");
             }),
             WriteError(ini));
    QCOMPARE(ReadAll(ini), RichFile);
    QCOMPARE(Leftovers(dir.path()), QStringList{"iap.ini"});
}

void TestSettings::killedWhileWriting()
{
    // A child rewrites the file over and over and is killed at some point
    // of a write; the file then holds one complete version.
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    WriteFile(ini, RichFile);
    QByteArray one = RichFile, two = RichFile;
    one.replace("Com = com3", "Com = COM1");
    two.replace("Com = com3", "Com = COM22").replace("BaudRate=9600", "BaudRate=115200");

    // Eight rounds, each killed after 5, 12, 19, and so on up to 54 reported writes, so the kill
    // falls at different points of a write.
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.start(TestExecutable(), {"--write-loop", ini});
        QVERIFY(child.waitForStarted());
        for (int seen = 0; seen < 5 + 7 * round;) {
            // A writer that ended with nothing left to read fails the test instead of leaving the
            // loop spinning.
            QVERIFY2(child.state() == QProcess::Running || child.bytesAvailable() > 0, "writer ended");
            // When no line arrives before waitForReadyRead times out, the loop goes round again
            // and checks the writer's state first.
            if (!child.canReadLine() && !child.waitForReadyRead())
                continue;
            while (child.canReadLine()) {
                child.readLine();
                ++seen;
            }
        }
        child.kill();
        QVERIFY(child.waitForFinished());
        const QByteArray now = ReadAll(ini);
        // At least five writes have finished before the kill, so the file must be exactly one of
        // the two rewritten versions; on failure the message shows what it holds.
        QVERIFY2(now == one || now == two, now.constData());
    }
}

void TestSettings::restartRestoresPortAndBaud()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("iap.ini");
    WriteFile(ini, "[PARA]\nCALPASSWORD=$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\n");
    // Two separate shells act as two runs of the program. The values the first one writes must be
    // what the second one reads, and the password line written beforehand must still be there.
    CreateAppShell()->WriteCommSettings(ini, "/dev/pts/7", "57600");

    const TStartupSettings next = CreateAppShell()->ReadSettings(ini);
    QCOMPARE(next.Com, QStringLiteral("/dev/pts/7"));
    QCOMPARE(next.BaudRate, QStringLiteral("57600"));
    QCOMPARE(next.CalPassword, QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
}

SCALES_TEST_CLASS("settings", TestSettings);

#include "tst_settings.moc"
