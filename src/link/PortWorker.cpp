#include "PortWorker.h"

#include "PortWait.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
// What QSerialPort itself holds while the queue is full.
constexpr qint64 PortBufferMax = 64 * 1024;
}  // namespace

TPortWorker::TPortWorker(std::function<void()> wake)
    : FPort(new QSerialPort(this)), FWake(std::move(wake))
{
    connect(FPort, &QSerialPort::readyRead, this, [this] { ReadAvailable(); });
    connect(FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { PortError(e); });
}

TPortOpen TPortWorker::Open(const QString& location, const TPortSettings& settings)
{
    TPortOpen result;
    // The device itself, not a link to it: its lock file then has the name
    // other programs look for.
    const QString device = QFileInfo(location).canonicalFilePath();
    result.Location = device.isEmpty() ? location : device;
    // Open with settings every driver takes, then ask for the real ones: a
    // setting the driver refuses must not fail the open.
    FPort->setPortName(result.Location);
    FPort->setBaudRate(QSerialPort::Baud9600);
    FPort->setDataBits(QSerialPort::Data8);
    FPort->setParity(QSerialPort::NoParity);
    FPort->setStopBits(QSerialPort::OneStop);
    FPort->setFlowControl(QSerialPort::NoFlowControl);
    FPort->setReadBufferSize(PortBufferMax);
    if (location.isEmpty() || !FPort->open(QIODevice::ReadWrite)) {
        result.SystemText = FPort->errorString();
        FPort->clearError();
        return result;
    }

    FPort->setBaudRate(settings.BaudRate);
    FPort->setFlowControl(settings.bXonXoff ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines and refuses both; that is fine.
    FPort->setDataTerminalReady(settings.bDtr);
    FPort->setRequestToSend(settings.bRts);
    FPort->clear(QSerialPort::AllDirections);
    FPort->clearError();

    FGap = settings.ReadIntervalTimeout;
    FGathered.clear();
    FCut.clear();
    FCutBytes = 0;
    FReadErrors = 0;
    FLastReadError.invalidate();
    result.bOpen = true;
    return result;
}

void TPortWorker::Close()
{
    FGathered.clear();
    FCut.clear();
    FCutBytes = 0;
    if (FPort->isOpen()) {
        FPort->clear(QSerialPort::AllDirections);
        FPort->close();
    }
    FPort->clearError();
}

void TPortWorker::Write(const QByteArray& bytes)
{
    if (!FPort->isOpen())
        return;
    FPort->write(bytes);
    // On the line now rather than at the next turn of this thread's loop.
    FPort->flush();
}

std::optional<TPortEvent> TPortWorker::Take(bool& bMore)
{
    bool bResume = false;
    std::optional<TPortEvent> event;
    {
        std::lock_guard lock(FLock);
        if (FQueue.empty())
            return std::nullopt;
        event = std::move(FQueue.front());
        FQueue.pop_front();
        FQueued -= event->Chunk.size();
        bMore = !FQueue.empty();
        if (FHeld && FQueued <= QueueMax / 2) {
            FHeld = false;
            bResume = true;
        }
    }
    // QSerialPort has stopped reading once its own buffer filled: reading
    // from it starts it again.
    if (bResume)
        QMetaObject::invokeMethod(this, [this] { ReadAvailable(); }, Qt::QueuedConnection);
    return event;
}

void TPortWorker::Discard()
{
    std::lock_guard lock(FLock);
    FQueue.clear();
    FQueued = 0;
    FHeld = false;
}

void TPortWorker::Hand(TPortEvent event)
{
    bool bWake = false;
    {
        std::lock_guard lock(FLock);
        bWake = FQueue.empty();
        FQueued += event.Chunk.size();
        FQueue.push_back(std::move(event));
    }
    // One wake-up for as many chunks as the GUI thread finds when it looks.
    if (bWake)
        FWake();
}

bool TPortWorker::Held()
{
    std::lock_guard lock(FLock);
    FHeld = FQueued >= QueueMax;
    return FHeld;
}

void TPortWorker::Took(const QByteArray& bytes, TClock::time_point at)
{
    if (bytes.isEmpty())
        return;
    FReadErrors = 0;
    if (!FGathered.isEmpty() && at - FLastByte >= std::chrono::milliseconds(FGap))
        CutGathered();
    FGathered += bytes;
    FLastByte = at;
    while (FGathered.size() >= ReceiveChunkMax) {
        Cut(FGathered.left(ReceiveChunkMax));
        FGathered.remove(0, ReceiveChunkMax);
    }
    if (FGap <= 0)
        CutGathered();
}

void TPortWorker::CutGathered()
{
    if (!FGathered.isEmpty())
        Cut(std::exchange(FGathered, {}));
}

void TPortWorker::Cut(QByteArray chunk)
{
    if (FCut.empty())
        FOldestCut = FLastByte;
    FCutBytes += chunk.size();
    FCut.push_back(std::move(chunk));
}

void TPortWorker::HandCut()
{
    while (!FCut.empty()) {
        Hand({std::move(FCut.front())});
        FCut.pop_front();
    }
    FCutBytes = 0;
}

// The event loop brings the first bytes after a quiet line; from then on,
// while the line talks, this thread waits on the port's descriptor alone. A
// byte burst then costs one poll and one read, where a turn of the event loop
// with its notifier and timer would cost several times that. Nor is the gap
// waited for: bytes read after it start a chunk of their own, told by the
// time they were read. Only a line that goes quiet is waited on, for its
// last chunks. At the line rate the bursts come every few milliseconds, and
// this thread's wake-ups are most of the console's cost.
void TPortWorker::ReadAvailable()
{
    if (FGathering)
        return;
    FGathering = true;
    if (FPort->isOpen() && !Held())
        Took(FPort->readAll(), TClock::now());
    while (FPort->isOpen() && !Held()) {
        const TClock::time_point now = TClock::now();
        const TClock::duration quiet = now - FLastByte;
        if (!FGathered.isEmpty() && quiet >= std::chrono::milliseconds(FGap))
            CutGathered();
        if (!FCut.empty() && (quiet >= QuietAfter || FGap <= 0 || FCutBytes >= HandOverBytes ||
                              now - FOldestCut >= HandOverAfter))
            HandCut();
        const bool bIdle = FGathered.isEmpty() && FCut.empty();
        if (bIdle && quiet >= IdleAfter)
            break;
        const TClock::time_point due = FLastByte + (bIdle ? IdleAfter : QuietAfter);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
        QByteArray bytes;
        const TPortWait waited = WaitAndRead(FPort->handle(), int(std::max<decltype(left)>(left, 0)), bytes, FLineWake);
        if (waited == TPortWait::Failed) {
            // The event loop's read tells a hang-up from a lone failure.
            CutGathered();
            HandCut();
            break;
        }
        Took(bytes, TClock::now());
        // Writes, a close or an open the GUI thread queued meanwhile.
        QCoreApplication::sendPostedEvents();
        if (FPort->bytesToWrite() > 0)
            FPort->flush();
    }
    FGathering = false;
}

void TPortWorker::PortError(QSerialPort::SerialPortError error)
{
    // Line errors and refused settings are not the operator's concern; only
    // a device that went away changes anything.
    if (!FPort->isOpen())
        return;
    if (error == QSerialPort::ResourceError) {
        LoseDevice();
    } else if (error == QSerialPort::ReadError) {
        // A hung-up tty (pulled adapter, closed pseudo-terminal master) reads
        // as end of file, which QSerialPort reports as a read error over and
        // over, without end. A lone failure on a live line is let pass.
        constexpr int HangUpReadErrors = 3;
        constexpr qint64 HangUpWindowMs = 1000;
        if (!FLastReadError.isValid() || FLastReadError.elapsed() > HangUpWindowMs)
            FReadErrors = 0;
        FLastReadError.start();
        if (++FReadErrors >= HangUpReadErrors)
            LoseDevice();
    }
}

void TPortWorker::LoseDevice()
{
    // Left open, a vanished device keeps its descriptor readable and the
    // port reports the error without end. Bytes already read still count,
    // and go before the loss.
    Took(FPort->readAll(), TClock::now());
    FPort->close();
    CutGathered();
    HandCut();
    Hand({{}, true});
}
