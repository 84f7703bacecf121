// A weighing module played on the master side of a pseudo-terminal: it
// answers every frame the window sends, from inside the window's own event
// processing, so a wait sees the answer as it would from a real module.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <memory>

class TModuleOnPty : public QObject {
public:
    // The answer to one request (7-byte frame, or the 2-byte legacy request);
    // empty means silence. Default: "OK".
    std::function<QByteArray(const QByteArray& request)> Answer = [](const QByteArray&) {
        return QByteArray("OK");
    };

    TModuleOnPty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[PATH_MAX] = {};
        if (openpty(&FMaster, &FSlave, name, &raw, nullptr) != 0) {
            FMaster = FSlave = -1;
            return;
        }
        // Our own slave descriptor keeps the master from hanging up while the
        // window has the port closed.
        FPath = QString::fromLocal8Bit(name);
        fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        fcntl(FMaster, F_SETFD, FD_CLOEXEC);
        fcntl(FSlave, F_SETFD, FD_CLOEXEC);
        FNotifier = std::make_unique<QSocketNotifier>(FMaster, QSocketNotifier::Read);
        connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadRequests(); });
    }
    ~TModuleOnPty() override
    {
        FNotifier.reset();
        if (FMaster >= 0)
            ::close(FMaster);
        if (FSlave >= 0)
            ::close(FSlave);
    }

    bool IsValid() const { return FMaster >= 0; }
    QString Path() const { return FPath; }

    // Everything the window sent, in order.
    QByteArray Received;
    // The requests seen, one per frame.
    QList<QByteArray> Requests;

    void Send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(FMaster, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

private:
    void ReadRequests()
    {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(FMaster, buf, sizeof buf)) > 0) {
            Received.append(buf, n);
            FPending.append(buf, n);
        }
        for (;;) {
            qsizetype size = 0;
            if (FPending.startsWith('\x01') && FPending.size() >= 7)
                size = 7;
            else if (FPending.startsWith('\x05') && FPending.size() >= 2)
                size = 2;
            else if (!FPending.isEmpty() && !FPending.startsWith('\x01') && !FPending.startsWith('\x05'))
                size = 1;  // noise
            if (size == 0)
                break;
            const QByteArray request = FPending.left(size);
            FPending.remove(0, size);
            if (size == 1)
                continue;
            Requests.append(request);
            const QByteArray answer = Answer(request);
            if (!answer.isEmpty())
                Send(answer);
        }
    }

    int FMaster = -1;
    int FSlave = -1;
    QString FPath;
    QByteArray FPending;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
