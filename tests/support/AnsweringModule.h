// A weighing module played on the master side of a pseudo-terminal: it
// answers every request the program sends, from inside the program's own
// event processing, so a wait sees the answer as it would from a real module.
#pragma once

#include "PtyModule.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <functional>

class TAnsweringModule {
public:
    TAnsweringModule();

    // The answer to one request (a command frame, or the legacy weight
    // request); empty means silence. Default: "OK".
    std::function<QByteArray(const QByteArray& request)> Answer = [](const QByteArray&) {
        return QByteArray("OK");
    };

    bool IsValid() const { return FPty.IsValid(); }
    // The port the program opens.
    QString Path() const { return FPty.SlavePath(); }

    // Everything the program sent, in order.
    QByteArray Received;
    // The requests seen, one per frame.
    QList<QByteArray> Requests;

    void Send(const QByteArray& bytes) { FPty.Send(bytes); }

private:
    void ReadRequests();

    TPtyModule FPty;
    QByteArray FPending;
    QSocketNotifier FNotifier;
};
