// A terminal for a program under test: a pseudo-terminal whose far end is
// the program's standard input, output and error, so that what the test
// types reaches the program as from a keyboard, and what it prints is read
// back here.
#pragma once

#include "RawPty.h"

#include <QByteArray>
#include <QString>

class QProcess;

class TPtyTerminal {
public:
    TPtyTerminal();
    ~TPtyTerminal();
    TPtyTerminal(const TPtyTerminal&) = delete;
    TPtyTerminal& operator=(const TPtyTerminal&) = delete;

    bool IsOpen() const { return FPty.IsOpen(); }
    // Gives the process this terminal as its standard input, output and error.
    void Attach(QProcess& process) const;
    // What the keyboard would send; false when the terminal takes it not.
    bool Type(const QByteArray& keys);
    // Everything printed on the terminal so far.
    const QByteArray& Output();

private:
    TRawPty FPty;
    QByteArray FOutput;
};
