// The wait on an open port's descriptor while a chunk is gathered: the
// platform's own wait and read, without the event loop or QSerialPort's
// buffering, since at the line rate it runs for every byte burst.
#pragma once

#include <QByteArray>
#include <QtGlobal>

enum class TPortWait {
    Bytes,   // some came, appended
    Quiet,   // none within the time
    Woken,   // another thread has work for this one: a write, a close
    Failed,  // the descriptor hung up or would not read: QSerialPort says what it was
};

// Cuts a wait short from another thread. A signal given while nobody waits
// ends the next wait at once, so none is lost.
class TPortWake {
public:
    TPortWake();
    ~TPortWake();
    TPortWake(const TPortWake&) = delete;
    TPortWake& operator=(const TPortWake&) = delete;
    void Signal();  // any thread
    qintptr Handle() const { return FHandle; }

private:
    qintptr FHandle = -1;
};

// Appends what the port holds to bytes, waiting up to ms for the first of it
// or for the wake's signal.
TPortWait WaitAndRead(qintptr handle, int ms, QByteArray& bytes, const TPortWake& wake);
