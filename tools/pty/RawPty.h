// A pseudo-terminal pair set up as a raw serial line, for the simulated
// module and for the tests that play the module's end themselves.
#pragma once

#include <termios.h>

#include <string>

struct TRawPty {
    int Master = -1;  // non-blocking
    int Slave = -1;   // kept open, so the master sees no hang-up while the program has the port closed
    std::string SlavePath;

    bool IsOpen() const { return Master >= 0; }
};

// A raw line both ways at speed (B9600, B115200, ...): nothing the module
// sends is echoed back or changed on the way. Both descriptors are closed on
// exec. False, with errno set and nothing left open, when the system has no
// pair to give.
bool OpenRawPty(TRawPty& pty, speed_t speed);

// Closes both ends: the program's descriptor hangs up, as when a cable is pulled.
void CloseRawPty(TRawPty& pty);
