// The far end of a serial line for tests: a pseudo-terminal pair whose
// master side the test plays as the module, while the program opens the
// slave path as a typed port name. Closing the master pulls the adapter.
#pragma once

#include "RawPty.h"

#include <QByteArray>
#include <QString>

class TPtyModule {
public:
    // A raw line both ways. The pair keeps a slave descriptor of its own so
    // that the master stays usable while the program has the port closed;
    // bytes sent then wait in the slave's input queue.
    TPtyModule();
    ~TPtyModule();
    TPtyModule(const TPtyModule&) = delete;
    TPtyModule& operator=(const TPtyModule&) = delete;

    bool IsValid() const { return FPty.IsOpen(); }
    QString SlavePath() const { return QString::fromStdString(FPty.SlavePath); }
    int MasterFd() const { return FPty.Master; }

    // Sends all bytes, processing events while the line is full so that the
    // program on the same thread can drain it. False when the master is
    // gone or the deadline passed.
    bool Send(const QByteArray& bytes, int timeoutMs = 5000);

    // Everything that arrived so far, without waiting.
    QByteArray ReadAvailable();

    // Processes events and reads until at least count bytes have arrived or
    // the deadline passed; returns what arrived.
    QByteArray Receive(qsizetype count, int timeoutMs = 5000);

    // Bytes waiting in the slave's input queue, not yet read by anyone;
    // -1 without a slave descriptor of our own.
    int SlaveInputQueued() const;

    // Pulls the far end: the program's descriptor hangs up.
    void CloseMaster();
    // Without it, nobody but the program holds the slave.
    void CloseSlave();

private:
    // Runs the event loop once, then waits briefly for the master.
    void Pump(short events, int waitMs);

    TRawPty FPty;
};
