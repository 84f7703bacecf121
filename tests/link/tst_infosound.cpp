// The real information sound on a machine without a sound device: the
// fallback runs, and nothing reaches standard error.
#include "InfoSound.h"
#include "TestRunner.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// The sound's fallback and its standard error on a machine with no /dev/snd.
class TestInfosound : public QObject {
    Q_OBJECT
private slots:
    void WithoutDeviceFallsBackQuietly()
    {
        if (QDir(QStringLiteral("/dev/snd")).exists())
            QSKIP("this machine has a sound device");
        QTemporaryFile err;
        QVERIFY(err.open());
        std::fflush(stderr);
        // Descriptor 2 is duplicated onto the temporary file, so output written there by any code
        // is caught. The flush first keeps earlier buffered output out of it.
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(err.handle(), STDERR_FILENO);
        int fallbacks = 0;
        {
            // The inner scope destroys the sound while standard error is still redirected, so its
            // teardown is checked as well.
            const std::unique_ptr<IInfoSound> sound = CreateInfoSound([&] { ++fallbacks; });
            sound->Play();
            sound->Play();
        }
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // Each Play without a device calls the fallback once: two plays, two calls.
        QCOMPARE(fallbacks, 2);
        QCOMPARE(err.readAll(), QByteArray());
    }
};

SCALES_TEST_CLASS("infosound", TestInfosound);

#include "tst_infosound.moc"
