// The calibration lock from the command line: the console's password
// setting and check, the password from a file only its owner may read, or
// typed on the controlling terminal with echo off.
#include "AnsweringModule.h"
#include "CliProcess.h"
#include "EventLoop.h"
#include "TestRunner.h"
#include "WeightRecord.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QtTest>

#include <sodium.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Tests for the calibration password in scales-cli. Configure writes a CALPASSWORD setting through
// TCliStation. Each test then runs cal-zero or cal-span against a TAnsweringModule and checks the
// exit status, the standard error text and what the module got. The password comes either from a
// --password-file, whose mode and kind are checked, or from a pseudo-terminal that TTerminal makes
// the program's controlling terminal; there the test reads the prompt, types keys and checks the
// echo state before and after. initTestCase hashes the known password once into FDigest, which
// Configure puts in place of the setting "digest". platformGuard leaves out --force and answers
// read-weight requests with chosen records, so a calibration frame may go out only when the run
// ends with status 0.
const QByteArray CalZeroFrame = Hex("01 26 00 00 00 00 27");
const QByteArray CalSpanFrame = Hex("01 27 98 3A 00 00 84");  // 15000 g

// A terminal for the program: a pseudo-terminal as a terminal starts, line
// by line with echo, made the controlling terminal of the program, which
// runs in a session of its own.
class TTerminal {
public:
    // If openpty fails, both descriptors are set to -1 and IsValid reports false; tests check
    // IsValid before using the terminal.
    TTerminal()
    {
        if (openpty(&FMaster, &FSlave, nullptr, nullptr, nullptr) != 0)
            FMaster = FSlave = -1;
        // A non-blocking master lets the read loop in ReadUntil stop once the buffer is drained,
        // so IdleUntil can keep polling instead of hanging in read.
        fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        fcntl(FMaster, F_SETFD, FD_CLOEXEC);
        // Close-on-exec on both ends: the child modifier runs before exec and can still use the
        // slave, but the program itself inherits neither descriptor. It keeps the slave only as
        // its controlling terminal.
        fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    }
    ~TTerminal()
    {
        ::close(FMaster);
        ::close(FSlave);
    }
    bool IsValid() const { return FMaster >= 0; }

    // The descriptor is copied into the lambda because the modifier runs in the forked child.
    // setsid must come first: TIOCSCTTY only gives a controlling terminal to a session leader that
    // has none.
    void Attach(QProcess& p) const
    {
        const int slave = FSlave;
        p.setChildProcessModifier([slave] {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
        });
    }

    // What the program wrote on the terminal, up to and including `end`.
    QByteArray ReadUntil(const QByteArray& end, int timeoutMs = 10000)
    {
        IdleUntil(
            [&] {
                char buffer[256];
                ssize_t n;
                while ((n = ::read(FMaster, buffer, sizeof buffer)) > 0)
                    FShown.append(buffer, n);
                return FShown.contains(end);
            },
            timeoutMs);
        // If `end` never came, at is -1 and the part is everything gathered, which is then
        // cleared.
        const qsizetype at = FShown.indexOf(end);
        const QByteArray part = at < 0 ? FShown : FShown.left(at + end.size());
        FShown.remove(0, part.size());
        return part;
    }
    // Waits 200 ms for an end the program does not print, so it returns and clears whatever
    // arrived by then.
    QByteArray Rest() { return ReadUntil(QByteArray("\x01never"), 200); }

    // The flags are read through the slave, so this shows echo changes the program made on its
    // controlling terminal.
    bool Echoes() const
    {
        termios t{};
        return tcgetattr(FSlave, &t) == 0 && (t.c_lflag & ECHO);
    }
    // Bytes written to the master arrive as typed input on the program's terminal; the write
    // result is discarded.
    void Type(const QByteArray& keys) const { [[maybe_unused]] auto n = ::write(FMaster, keys.constData(), size_t(keys.size())); }

private:
    int FMaster = -1;
    int FSlave = -1;
    QByteArray FShown;
};

}  // namespace

class TestPassword : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fromFile_data();
    void fromFile();
    void fromTerminal_data();
    void fromTerminal();
    void withoutTerminal();
    void platformGuard_data();
    void platformGuard();
    void fileKinds_data();
    void fileKinds();

private:
    bool Configure(const QByteArray& setting);

    TCliStation FStation;
    // Set by initTestCase; Configure("digest") relies on it being filled.
    QByteArray FDigest;  // of "s3cret 标定"
};

// libsodium must be initialised before crypto_pwhash_str. The interactive limits keep each hash
// quick enough for a test. The password is hashed as UTF-8 bytes, so the program must compare the
// same encoding.
void TestPassword::initTestCase()
{
    QVERIFY(FStation.IsValid());
    QVERIFY(sodium_init() >= 0);
    char digest[crypto_pwhash_STRBYTES];
    const QByteArray password = QString("s3cret 标定").toUtf8();
    QCOMPARE(crypto_pwhash_str(digest, password.constData(), std::size_t(password.size()),
                               crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE),
             0);
    // crypto_pwhash_str writes a NUL-terminated string, so the assignment takes the text up to the
    // terminator.
    FDigest = digest;
}

// Writes a settings text with a single [PARA] section. Only the literal "digest" is replaced by
// FDigest; any other setting, empty included, is written as given. Returns WriteSettings' result.
bool TestPassword::Configure(const QByteArray& setting)
{
    return FStation.WriteSettings("[PARA]\nCALPASSWORD=" + (setting == "digest" ? FDigest : setting) + "\n");
}

// A mode of -1 means no file is made. Status 6 is a wrong password and 1 a file problem; fromFile
// fills %1 in an error with the file's path. An empty frame means nothing may reach the module.
void TestPassword::fromFile_data()
{
    QTest::addColumn<QByteArray>("setting");  // "digest": scales-passwd's form of "s3cret 标定"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("frame");

    const QStringList zero{"cal-zero"};
    const QStringList span{"cal-span", "15000"};
    const QByteArray right = QString("s3cret 标定\n").toUtf8();
    QTest::newRow("digest, right") << QByteArray("digest") << right << 0600 << zero << 0 << "" << CalZeroFrame;
    QTest::newRow("digest, right, span") << QByteArray("digest") << right << 0600 << span << 0 << "" << CalSpanFrame;
    // With a CR LF ending or no line end at all, the password still matches, so the program strips
    // either ending before checking.
    QTest::newRow("digest, right, CR LF") << QByteArray("digest") << QString("s3cret 标定\r\n").toUtf8() << 0600 << zero
                                          << 0 << "" << CalZeroFrame;
    QTest::newRow("digest, right, no line end") << QByteArray("digest") << QString("s3cret 标定").toUtf8() << 0600
                                                << zero << 0 << "" << CalZeroFrame;
    // Mode 0400 is accepted: only readability by others is refused, not the lack of write
    // permission.
    QTest::newRow("digest, right, read-only") << QByteArray("digest") << right << 0400 << zero << 0 << ""
                                              << CalZeroFrame;
    // "s3cret" is a prefix of the right password, and the next row changes only the case; neither
    // is accepted.
    QTest::newRow("digest, wrong") << QByteArray("digest") << QByteArray("s3cret\n") << 0600 << zero << 6
                                   << "scales-cli: Wrong password\n" << QByteArray();
    QTest::newRow("digest, wrong, span") << QByteArray("digest") << QByteArray("S3CRET 标定\n") << 0600 << span << 6
                                         << "scales-cli: Wrong password\n" << QByteArray();
    QTest::newRow("plain, right") << QByteArray("Open Sesame") << QByteArray("Open Sesame\n") << 0600 << zero << 0
                                  << "" << CalZeroFrame;
    QTest::newRow("plain, case counts") << QByteArray("Open Sesame") << QByteArray("open sesame\n") << 0600 << zero
                                        << 6 << "scales-cli: Wrong password\n" << QByteArray();
    // With an empty setting, even an empty line is refused.
    QTest::newRow("no setting matches nothing") << QByteArray("") << QByteArray("\n") << 0600 << zero << 6
                                                << "scales-cli: Wrong password\n" << QByteArray();
    QTest::newRow("mode 0644 refused") << QByteArray("digest") << right << 0644 << zero << 1
                                       << "scales-cli: the password file %1 may be read by others (mode 0644): it "
                                          "must have mode 0600\n"
                                       << QByteArray();
    // Group read alone (0660) is enough for refusal, and for cal-span too.
    QTest::newRow("mode 0660 refused") << QByteArray("digest") << right << 0660 << span << 1
                                       << "scales-cli: the password file %1 may be read by others (mode 0660): it "
                                          "must have mode 0600\n"
                                       << QByteArray();
    QTest::newRow("no such file") << QByteArray("digest") << QByteArray() << -1 << zero << 1
                                  << "scales-cli: cannot read the password file %1: No such file or directory\n"
                                  << QByteArray();
}

void TestPassword::fromFile()
{
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QStringList, command);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QByteArray, frame);

    QVERIFY(Configure(setting));
    const QString path = FStation.FilePath("password");
    // Removing first means the "no such file" row cannot find a file left by an earlier row.
    QFile::remove(path);
    if (mode >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
        f.close();
        // The mode is set after writing, so a 0400 row does not block the write. It replaces
        // whatever mode the umask gave at creation.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    TAnsweringModule module;
    // --force: the lock is under test here, the platform in platformGuard.
    const TCliResult r =
        FStation.Run(QStringList{"--force", "--port", module.Path(), "--password-file", path} + command);
    QCOMPARE(r.ExitCode, status);
    QCOMPARE(r.ErrText(), error.contains("%1") ? error.arg(path) : error);
    // Gives the module time to take in bytes the program wrote before exiting, before Received is
    // compared.
    Idle(50);
    QCOMPARE(module.Received, frame);
}

void TestPassword::fromTerminal_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("right") << QString("s3cret 标定\n").toUtf8() << 0 << "" << CalZeroFrame;
    // Status 6 is shared by a wrong password and Ctrl+D; only the message tells them apart.
    QTest::newRow("wrong") << QByteArray("secret\n") << 6 << "scales-cli: Wrong password\n" << QByteArray();
    // Ctrl+D at the prompt: the password box's Cancel.
    QTest::newRow("end of input") << QByteArray("\x04") << 6 << "scales-cli: no calibration password given\n"
                                  << QByteArray();
}

void TestPassword::fromTerminal()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QByteArray, frame);

    QVERIFY(Configure("digest"));
    TTerminal terminal;
    QVERIFY(terminal.IsValid());
    // A fresh pseudo-terminal echoes. The check after the prompt therefore shows the program
    // turned echo off, and the one at the end shows it restored echo.
    QVERIFY(terminal.Echoes());
    TAnsweringModule module;
    // With no --password-file, the program has to ask on its controlling terminal.
    const std::unique_ptr<QProcess> p = FStation.Process({"--force", "--port", module.Path(), "cal-zero"});
    // The child modifier takes effect only at start, so Attach must come before p->start().
    terminal.Attach(*p);
    p->start();

    // The prompt ends with ": ", so reading up to it yields the whole prompt and nothing typed
    // after it.
    QCOMPARE(terminal.ReadUntil(": "), QByteArray("Enter the calibration password: "));
    QVERIFY(!terminal.Echoes());
    terminal.Type(keys);
    const TCliResult r = Finish(*p);
    QCOMPARE(r.ExitCode, status);
    QCOMPARE(r.ErrText(), error);
    // Only the line end comes back, and the terminal echoes again.
    const QByteArray shown = terminal.Rest();
    // After trimming, nothing remains: the typed password never appears on the terminal.
    QCOMPARE(shown.trimmed(), QByteArray());
    QVERIFY(terminal.Echoes());
    QCOMPARE(module.Received, frame);
}

// No terminal and no file: nothing to ask with, nothing sent.
void TestPassword::withoutTerminal()
{
    QVERIFY(Configure("digest"));
    TAnsweringModule module;
    const std::unique_ptr<QProcess> p = FStation.Process({"--port", module.Path(), "cal-zero"});
    // setsid without TIOCSCTTY leaves the program in a new session with no controlling terminal,
    // so it cannot ask.
    p->setChildProcessModifier([] { setsid(); });
    p->start();
    const TCliResult r = Finish(*p);
    // This fails with status 1 even without --force, and nothing reaches the module.
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(r.ErrText(),
             QString("scales-cli: no terminal to ask for the calibration password on: give --password-file FILE\n"));
    QCOMPARE(module.Received, QByteArray());
}

// As the window's calibration guard: no calibration on a moving,
// overloaded or wrongly loaded platform unless --force says so.
void TestPassword::platformGuard_data()
{
    // Status 7 is a guard refusal. In those rows the program must send no calibration frame.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("record");  // the answer to read weight
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QStringList zero{"cal-zero"};
    const QStringList span{"cal-span", "15000"};
    QTest::newRow("zero, empty and stable") << zero << WeightRecord('S', 0) << 0 << "";
    // -40 g on a stable platform still counts as empty for a zero calibration.
    QTest::newRow("zero, a few grams of drift") << zero << WeightRecord('S', -40) << 0 << "";
    QTest::newRow("zero, loaded") << zero << WeightRecord('S', 5390) << 7
                                  << "scales-cli: cal-zero: The platform holds 5390 g; a zero calibration needs it "
                                     "empty; nothing sent (--force calibrates anyway)\n";
    QTest::newRow("zero, unstable") << zero << WeightRecord('U', 0) << 7
                                    << "scales-cli: cal-zero: The platform is not stable (U); nothing sent (--force "
                                       "calibrates anyway)\n";
    QTest::newRow("zero, overload") << zero << WeightRecord('O', 0) << 7
                                    << "scales-cli: cal-zero: Over range (O); nothing sent (--force calibrates anyway)\n";
    // "OK" is not a weight record, so the program has no reading to judge by.
    QTest::newRow("zero, no reading") << zero << QByteArray("OK") << 7
                                      << "scales-cli: cal-zero: No fresh weight data; nothing sent (--force calibrates "
                                         "anyway)\n";
    // 14400 g is 600 g, 4%, under the 15000 g test weight, inside the 5% allowed. The 0 g in the
    // next row is 100% off.
    QTest::newRow("span, the weight on") << span << WeightRecord('S', 14400) << 0 << "";
    QTest::newRow("span, nothing on") << span << WeightRecord('S', 0) << 7
                                      << "scales-cli: cal-span: The reading 0 g is more than 5% off the test weight "
                                         "15000 g; nothing sent (--force calibrates anyway)\n";
    QTest::newRow("forced, loaded") << (QStringList{"--force"} + zero) << WeightRecord('S', 5390) << 0 << "";
}

void TestPassword::platformGuard()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, record);
    QFETCH(int, status);
    QFETCH(QString, error);

    QVERIFY(Configure("digest"));
    // A right password file with mode 0600 is written, so only the guard decides the outcome.
    // Truncate replaces what an earlier row left.
    const QString path = FStation.FilePath("password");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QString("s3cret 标定\n").toUtf8());
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray readWeight = Hex("01 36 00 00 00 00 37");
    TAnsweringModule module;
    // Only the read-weight request gets the row's record; every other request is answered "OK".
    module.Answer = [&](const QByteArray& request) { return request == readWeight ? record : QByteArray("OK"); };
    // No --force is given here; only the "forced" row adds it through its command.
    const TCliResult r = FStation.Run(QStringList{"--port", module.Path(), "--password-file", path} + command);
    QCOMPARE(r.ErrText(), error);
    QCOMPARE(r.ExitCode, status);
    // Requests shows whether either calibration frame was asked for at all; that must hold exactly
    // when the status is 0.
    const bool bSent = module.Requests.contains(CalZeroFrame) || module.Requests.contains(CalSpanFrame);
    QCOMPARE(bSent, status == 0);
}

// A password file that is not one is named for what it is.
void TestPassword::fileKinds_data()
{
    QTest::addColumn<QString>("kind");
    // The large kind is one byte over the 4096-byte limit.
    QTest::addColumn<QString>("error");  // %1: the path
    QTest::newRow("FIFO") << "fifo" << "scales-cli: the password file %1 is a FIFO, not a regular file\n";
    QTest::newRow("device") << "device" << "scales-cli: the password file %1 is a device, not a regular file\n";
    QTest::newRow("folder") << "folder" << "scales-cli: the password file %1 is a folder, not a regular file\n";
    QTest::newRow("too large") << "large" << "scales-cli: the password file %1 is larger than 4096 bytes\n";
}

void TestPassword::fileKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QVERIFY(Configure("digest"));
    const QString path = FStation.FilePath("password-" + kind);
    // The 4097 bytes matter only for the "large" kind; the other kinds are not regular files.
    QVERIFY(MakeOddFile(path, kind, QByteArray(4097, 'x')));
    TAnsweringModule module;
    // --force is given, so any refusal comes from the file check and not from the platform guard.
    const TCliResult r = FStation.Run({"--force", "--port", module.Path(), "--password-file", path, "cal-zero"});
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(r.ErrText(), error.arg(path));
    QCOMPARE(module.Received, QByteArray());
}

SCALES_TEST_CLASS("password", TestPassword);

#include "tst_password.moc"
