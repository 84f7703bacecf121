// TComm's port side, on the port's own thread: the QSerialPort, the 5 ms gap
// and the 4096-byte cut. Whole chunks, and the loss of the device after the
// bytes read before it, go into a queue the GUI thread drains; the queue is
// the only state both threads touch.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

struct TPortSettings {
    std::int32_t BaudRate = 9600;
    bool bXonXoff = false;
    bool bDtr = false;
    bool bRts = false;
    int ReadIntervalTimeout = 0;  // ms; 0 hands over what each read brought at once
};

struct TPortOpen {
    bool bOpen = false;
    QString Location;    // the device, its links resolved
    QString SystemText;  // the port's own word on a failed open
};

// What the GUI thread takes from the queue: a chunk, or the device's loss.
struct TPortEvent {
    QByteArray Chunk;
    bool bLost = false;
};

class TPortWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int ReceiveChunkMax = 4096;
    // Past this many bytes waiting for the GUI thread the port is read no
    // further, so a flood the window cannot keep up with stays in the
    // kernel's buffer as it did when the GUI thread read the port itself.
    static constexpr qsizetype QueueMax = 256 * 1024;

    // wake runs on the port thread whenever the queue stops being empty.
    explicit TPortWorker(std::function<void()> wake);

    // Port thread.
    TPortOpen Open(const QString& location, const TPortSettings& settings);
    void Close();
    void Write(const QByteArray& bytes);

    // GUI thread: the oldest event, or nothing.
    std::optional<TPortEvent> Take();
    // GUI thread, with the port closed: drops whatever is still queued.
    void Discard();

private:
    void ReadAvailable();
    bool Held();  // the queue is full: the port is not read for now
    void HandGathered();
    QByteArray TakeChunk(qsizetype limit);
    void Hand(TPortEvent event);
    void PortError(QSerialPort::SerialPortError error);
    void LoseDevice();

    QSerialPort* FPort;
    std::function<void()> FWake;
    int FGap = 0;
    QByteArray FGathered;
    QElapsedTimer FLastByte;  // since the last bytes read
    bool FGathering = false;  // ReadAvailable runs
    int FReadErrors = 0;  // read failures in a row, without a byte between them
    QElapsedTimer FLastReadError;

    std::mutex FLock;
    std::deque<TPortEvent> FQueue;  // under FLock
    qsizetype FQueued = 0;          // bytes in FQueue, under FLock
    bool FHeld = false;             // reading stopped at QueueMax, under FLock
};
