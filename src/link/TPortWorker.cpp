#include "TPortWorker.h"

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
    FReadErrors = 0;
    FLastReadError.invalidate();
    result.bOpen = true;
    return result;
}

void TPortWorker::Close()
{
    FGathered.clear();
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

std::optional<TPortEvent> TPortWorker::Take()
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

QByteArray TPortWorker::TakeChunk(qsizetype limit)
{
    const qsizetype n = std::min({limit, FGathered.size(), qsizetype(ReceiveChunkMax)});
    QByteArray chunk = FGathered.left(n);
    FGathered.remove(0, n);
    return chunk;
}

bool TPortWorker::Held()
{
    std::lock_guard lock(FLock);
    FHeld = FQueued >= QueueMax;
    return FHeld;
}

// The event loop brings the first bytes after a quiet line; from then on
// until the gap this thread waits on the port's descriptor alone. A byte
// burst then costs one poll and one read, where a turn of the event loop
// with its notifier and timer would cost several times that: at the line
// rate the bursts come every millisecond or two, and this thread's wake-ups
// are most of the console's cost.
void TPortWorker::ReadAvailable()
{
    if (FGathering)
        return;
    FGathering = true;
    bool bBytes = true;
    if (FPort->isOpen() && !Held()) {
        const QByteArray bytes = FPort->readAll();
        FGathered += bytes;
        bBytes = !bytes.isEmpty();
    }
    while (FPort->isOpen() && !Held()) {
        if (bBytes) {
            FReadErrors = 0;
            FLastByte.start();
        }
        while (FGathered.size() >= ReceiveChunkMax || (FGap <= 0 && !FGathered.isEmpty()))
            Hand({TakeChunk(ReceiveChunkMax)});
        if (FGathered.isEmpty())
            break;
        const qint64 left = qint64(FGap) * 1000000 - FLastByte.nsecsElapsed();
        if (left <= 0) {
            HandGathered();
            break;
        }
        const TPortWait waited = WaitAndRead(FPort->handle(), int((left + 999999) / 1000000), FGathered);
        if (waited == TPortWait::Failed) {
            // The event loop's read tells a hang-up from a lone failure.
            HandGathered();
            break;
        }
        bBytes = waited == TPortWait::Bytes;
        // Writes, a close or an open the GUI thread queued meanwhile.
        QCoreApplication::sendPostedEvents();
        if (FPort->bytesToWrite() > 0)
            FPort->flush();
    }
    FGathering = false;
}

void TPortWorker::HandGathered()
{
    while (!FGathered.isEmpty())
        Hand({TakeChunk(ReceiveChunkMax)});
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
    FGathered += FPort->readAll();
    FPort->close();
    HandGathered();
    Hand({{}, true});
}
