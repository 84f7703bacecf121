// Where iap.ini lives for a run: beside the executable while it can be kept
// there, else in the user's folder, and what the shell does to move there.
#include "AppShell.h"
#include "Locations.h"
#include "Settings.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The marker stands in for a file that cannot be opened, so a missing file never compares equal to
// an expected empty content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Parent folders are made first, so a path such as config/.../iap.ini can be written into a fresh
// temporary folder. A failing QVERIFY here only leaves this helper, but the failure is still
// recorded for the test.
void WriteFile(const QString& path, const QByteArray& data)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// Root may write anything; the refusals an ordinary user meets are named
// per path.
struct TDenied {
    // Absolute paths whose write check is refused; NoRead does the same for read checks.
    QStringList NoWrite;
    QStringList NoRead;
    // The call has the shape of access(2): mode holds W_OK and R_OK bits, and true means allowed.
    // The path is made absolute before the lookup, so the lists must hold absolute paths. For
    // example, with NoWrite = {bin}, a W_OK check on bin gives false, while an R_OK check on bin
    // goes on to SystemAccess.
    bool operator()(const QString& path, int mode) const
    {
        const QString p = QFileInfo(path).absoluteFilePath();
        if ((mode & W_OK) && NoWrite.contains(p))
            return false;
        if ((mode & R_OK) && NoRead.contains(p))
            return false;
        return SystemAccess(path, mode);
    }
};

// The comment line and CALPASSWORD are here so that movesToUserFolder can show that both survive
// the copy into the user's folder.
const QByteArray StationFile =
    "; bench 3\n[COMMUNICATION]\nCOM=COM3\nBAUDRATE=19200\n[PARA]\nCALPASSWORD=$argon2id$x\n";

}  // namespace

class TestLocations : public QObject {
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
    void movesToUserFolder();
    void userFileReadOnceItExists();
};

// In the result columns, "bin" is the path beside the executable, "user" is the user's path and ""
// is none. The rows show that the program folder is kept while the file there can be replaced in
// place or through a writable folder. The user's file is read only when writes go to the user's
// folder and that file already exists.
void TestLocations::locate_data()
{
    // What the program folder holds and may do; which file the run reads,
    // writes, and starts the user's file from.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("seed");

    QTest::newRow("no file, folder writable") << QStringList{} << "bin" << "bin" << "";
    QTest::newRow("file and folder writable") << QStringList{"file"} << "bin" << "bin" << "";
    QTest::newRow("read-only file, folder takes the replace")
        << QStringList{"file", "file-ro"} << "bin" << "bin" << "";
    QTest::newRow("writable file in a read-only folder: in place")
        << QStringList{"file", "folder-ro"} << "bin" << "bin" << "";
    // The seed is the program folder's path even though no file stands there yet.
    QTest::newRow("no file, read-only folder") << QStringList{"folder-ro"} << "bin" << "user" << "bin";
    QTest::newRow("read-only file and folder") << QStringList{"file", "file-ro", "folder-ro"} << "bin" << "user"
                                               << "bin";
    QTest::newRow("read-only, user file there") << QStringList{"file", "file-ro", "folder-ro", "user-file"} << "user"
                                                << "user" << "bin";
    QTest::newRow("user file there, program folder writable")
        << QStringList{"file", "user-file"} << "bin" << "bin" << "";
    QTest::newRow("unreadable file in a writable folder") << QStringList{"file", "file-unreadable"} << "bin"
                                                          << "user" << "bin";
    // A folder at the settings path sends writes to the user's folder even though the program
    // folder itself is writable.
    QTest::newRow("iap.ini is a folder") << QStringList{"dir"} << "bin" << "user" << "bin";
    QTest::newRow("link into a writable folder") << QStringList{"link", "folder-ro"} << "bin" << "bin" << "";
    QTest::newRow("link into a read-only folder, file read-only")
        << QStringList{"link", "target-ro"} << "bin" << "user" << "bin";
    // With no user path there is nowhere else to go, so reading and writing both stay beside the
    // executable although its folder refuses writes.
    QTest::newRow("no user folder") << QStringList{"folder-ro", "no-user"} << "bin" << "bin" << "";
}

// The setup words build a temporary tree: "bin" is the program folder, and the user's path sits
// under config/. Refusals are made through TDenied rather than through file modes.
void TestLocations::locate()
{
    QFETCH(QStringList, setup);
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), beside = bin + "/iap.ini";
    const QString user = setup.contains("no-user") ? QString() : dir.filePath("config/quorvane-scales/iap.ini");
    QVERIFY(QDir().mkpath(bin));
    TDenied denied;
    if (setup.contains("file"))
        WriteFile(beside, StationFile);
    if (setup.contains("dir"))
        QVERIFY(QDir().mkdir(beside));
    if (setup.contains("link")) {
        WriteFile(dir.filePath("station/iap.ini"), StationFile);
        QVERIFY(QFile::link(dir.filePath("station/iap.ini"), beside));
    }
    if (setup.contains("file-ro"))
        denied.NoWrite << beside;
    if (setup.contains("file-unreadable"))
        denied.NoRead << beside;
    if (setup.contains("folder-ro"))
        denied.NoWrite << bin;
    // For the link row, the link's folder and the link's target are both refused, so the target
    // can be neither replaced nor written in place.
    if (setup.contains("target-ro"))
        denied.NoWrite << dir.filePath("station") << dir.filePath("station/iap.ini");
    if (setup.contains("user-file"))
        WriteFile(user, "[COMMUNICATION]\nBAUDRATE=4800\n");

    const TSettingsFile f = LocateSettingsFile(beside, user, denied);
    // Each path is mapped back to the row's words; any other path is shown as it is, so a failure
    // names it.
    const auto name = [&](const QString& p) { return p.isEmpty() ? "" : p == beside ? "bin" : p == user ? "user" : p; };
    QTEST(QString(name(f.ReadPath)), "read");
    QTEST(QString(name(f.WritePath)), "write");
    QTEST(QString(name(f.SeedPath)), "seed");
}

// The locate lambda makes each shell use this user path and these refusals. After one write, the
// user's file holds the station file with only the two values changed, the station file is
// unchanged, and the program folder holds nothing new. A second shell then reads the moved values
// and the password.
void TestLocations::movesToUserFolder()
{
    // The first write in the user's folder starts from the station's file,
    // so its password and comments stay; the station's file is untouched.
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), beside = bin + "/iap.ini";
    const QString user = dir.filePath("config/quorvane-scales/iap.ini");
    WriteFile(beside, StationFile);
    // The station file is made read-only on disk as well, so the later check that the user's copy
    // is writable by its owner shows that this mode was not carried over.
    QVERIFY(QFile::setPermissions(beside, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const TDenied denied{{bin, beside}, {}};
    const auto locate = [&](const QString& iniPath) { return LocateSettingsFile(iniPath, user, denied); };

    TAppShell first(locate);
    QCOMPARE(first.ReadSettings(beside).BaudRate, QStringLiteral("19200"));
    first.WriteCommSettings(beside, "/dev/ttyUSB0", "57600");

    QByteArray expected = StationFile;
    expected.replace("COM=COM3", "COM=/dev/ttyUSB0").replace("BAUDRATE=19200", "BAUDRATE=57600");
    QCOMPARE(ReadAll(user), expected);
    QVERIFY(QFileInfo(user).permissions() & QFile::WriteOwner);
    QCOMPARE(ReadAll(beside), StationFile);
    QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::Hidden), QStringList{"iap.ini"});

    const TStartupSettings next = TAppShell(locate).ReadSettings(beside);
    QCOMPARE(next.Com, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(next.BaudRate, QStringLiteral("57600"));
    QCOMPARE(next.CalPassword, QStringLiteral("$argon2id$x"));
}

// Here the user's file holds only COM, and the write adds BAUDRATE to it; neither the comment nor
// the password of the station file appears, because the station file is not used as the start.
void TestLocations::userFileReadOnceItExists()
{
    // Once the user has a file, the station's file no longer seeds it.
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), beside = bin + "/iap.ini";
    const QString user = dir.filePath("config/quorvane-scales/iap.ini");
    WriteFile(beside, StationFile);
    WriteFile(user, "[COMMUNICATION]\nCOM=COM9\n");
    const TDenied denied{{bin, beside}, {}};
    TAppShell shell([&](const QString& iniPath) { return LocateSettingsFile(iniPath, user, denied); });
    QCOMPARE(shell.ReadSettings(beside).Com, QStringLiteral("COM9"));
    shell.WriteCommSettings(beside, "COM1", "9600");
    QCOMPARE(ReadAll(user), QByteArray("[COMMUNICATION]\nCOM=COM1\nBAUDRATE=9600\n"));
    QCOMPARE(ReadAll(beside), StationFile);
}

SCALES_TEST_CLASS("locations", TestLocations);

#include "tst_locations.moc"
