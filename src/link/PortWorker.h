// TComm's port side, on the port's own thread: the QSerialPort, the 5 ms gap
// and the 4096-byte cut. Whole chunks, and the loss of the device after the
// bytes read before it, go into a queue the GUI thread drains; the queue and
// the wake are the only state both threads touch.
#pragma once

#include "PortWait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <chrono>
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
    // Chunks cut go to the GUI thread together: when the line has been quiet
    // this long, so a lone reply is late by this much; in a stream, once the
    // oldest has waited HandOverAfter or HandOverBytes are waiting. For a
    // stream of short bursts the window then wakes some 25 times a second at
    // most, not once for every burst.
    static constexpr std::chrono::milliseconds QuietAfter{20};
    static constexpr std::chrono::milliseconds HandOverAfter{40};
    static constexpr qsizetype HandOverBytes = 4 * ReceiveChunkMax;
    // After this long without a byte the event loop waits for the line again.
    static constexpr std::chrono::milliseconds IdleAfter{1000};

    // wake runs on the port thread whenever the queue stops being empty.
    explicit TPortWorker(std::function<void()> wake);

    // Port thread.
    TPortOpen Open(const QString& location, const TPortSettings& settings);
    void Close();
    void Write(const QByteArray& bytes);
    // Any thread, after queuing a call to this object: a wait for the line
    // ends, so the call runs at once.
    void Poke() { FLineWake.Signal(); }

    // GUI thread: the oldest event, or nothing; bMore tells whether others
    // wait behind it.
    std::optional<TPortEvent> Take(bool& bMore);
    // GUI thread, with the port closed: drops whatever is still queued.
    void Discard();

private:
    using TClock = std::chrono::steady_clock;

    void ReadAvailable();
    bool Held();  // the queue is full: the port is not read for now
    // Bytes read at a time: after the gap they start a chunk of their own.
    void Took(const QByteArray& bytes, TClock::time_point at);
    void CutGathered();  // what is gathered makes a chunk, or chunks
    void Cut(QByteArray chunk);
    void HandCut();
    void Hand(TPortEvent event);
    void PortError(QSerialPort::SerialPortError error);
    void LoseDevice();

    QSerialPort* FPort;
    std::function<void()> FWake;
    int FGap = 0;
    QByteArray FGathered;             // the chunk being gathered
    TClock::time_point FLastByte;     // when bytes were last read
    std::deque<QByteArray> FCut;      // chunks cut, not handed over yet
    qsizetype FCutBytes = 0;
    TClock::time_point FOldestCut;    // the last byte of the oldest of them
    bool FGathering = false;          // ReadAvailable runs
    TPortWake FLineWake;  // ends a wait on the line for a call queued here
    int FReadErrors = 0;  // read failures in a row, without a byte between them
    QElapsedTimer FLastReadError;

    std::mutex FLock;
    std::deque<TPortEvent> FQueue;  // under FLock
    qsizetype FQueued = 0;          // bytes in FQueue, under FLock
    bool FHeld = false;             // reading stopped at QueueMax, under FLock
};
