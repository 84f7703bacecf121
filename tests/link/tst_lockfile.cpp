// Lock files are outside input: a holder is named only when the text names
// a process id exactly and that process still runs.
#include "OpenFailure.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that has ended and was not reaped: kill() still reaches it.
class TZombie {
public:
    TZombie()
    {
        FPid = ::fork();
        if (FPid == 0)
            ::_exit(0);
        // Until the kernel has it as a zombie; waitid with WNOWAIT leaves it so.
        siginfo_t info{};
        ::waitid(P_PID, id_t(FPid), &info, WEXITED | WNOWAIT);
    }
    ~TZombie()
    {
        int status = 0;
        ::waitpid(FPid, &status, 0);
    }
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
};

// A process id that nothing runs under now: a child reaped at once.
qint64 DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

}  // namespace

class TestLockfile : public QObject {
    Q_OBJECT
private slots:
    void Parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("pid");
        QTest::newRow("UUCP, blanks before") << QByteArray("     12345\n") << qint64(12345);
        QTest::newRow("no line end") << QByteArray("77") << qint64(77);
        QTest::newRow("Qt: program and host follow") << QByteArray("4242\nmodule-sim\nbench\n") << qint64(4242);
        QTest::newRow("2^32 is not 0") << QByteArray("4294967296") << qint64(0);
        QTest::newRow("2^32 - 1 is not -1") << QByteArray("4294967295") << qint64(0);
        QTest::newRow("2^32 + 1 is not 1") << QByteArray("4294967297") << qint64(0);
        QTest::newRow("NUL inside") << QByteArray("1\0 2", 4) << qint64(0);
        QTest::newRow("negative") << QByteArray("-5") << qint64(0);
        QTest::newRow("trailing letters") << QByteArray("12abc") << qint64(0);
        QTest::newRow("blank after the digits") << QByteArray("12 \n") << qint64(0);
        QTest::newRow("zero") << QByteArray("0\n") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("blanks only") << QByteArray("   \n") << qint64(0);
        QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << qint64(0);
    }
    void Parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, pid);
        QCOMPARE(LockTextPid(text), pid);
    }

    void Holder()
    {
        const qint64 self = QCoreApplication::applicationPid();
        QCOMPARE(LockTextHolder(QByteArray::number(self) + "\n"), self);
        QCOMPARE(LockTextHolder(QByteArray::number(DeadPid())), qint64(0));
        const TZombie zombie;
        QCOMPARE(LockTextHolder(QByteArray::number(zombie.Pid())), qint64(0));
        // What overflowed to kill(0) and kill(-1), which both succeed.
        QCOMPARE(LockTextHolder("4294967296"), qint64(0));
        QCOMPARE(LockTextHolder("4294967295"), qint64(0));
    }
};

SCALES_TEST_CLASS("lockfile", TestLockfile);

#include "tst_lockfile.moc"
