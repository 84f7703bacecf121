// The wait on an open port's descriptor while a chunk is gathered: the
// platform's own wait and read, without the event loop or QSerialPort's
// buffering, since at the line rate it runs for every byte burst.
#pragma once

#include <QByteArray>
#include <QtGlobal>

enum class TPortWait {
    Bytes,   // some came, appended
    Quiet,   // none within the time
    Failed,  // the descriptor hung up or would not read: QSerialPort says what it was
};

// Appends what the port holds to bytes, waiting up to ms for the first of it.
TPortWait WaitAndRead(qintptr handle, int ms, QByteArray& bytes);
