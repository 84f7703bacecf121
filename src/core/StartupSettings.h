// What the program takes from iap.ini: the one reader (Settings.h) gives
// the window, the records and scales-cli the same values.
#pragma once

#include <QString>

#include <cstdint>

struct TStartupSettings {
    QString Com;                 // [COMMUNICATION] COM, default empty
    QString BaudRate = "9600";   // [COMMUNICATION] BAUDRATE; an empty value stays empty
    std::uint32_t Language = 1033;  // [PARA] LANGUAGE
    bool bLanguageSet = false;      // the file names a LANGUAGE (else the shell may ask the environment)
    QString CalPassword;         // [PARA] CALPASSWORD
    // [RECORDS] DATABASE: the shared database's libpq connection string,
    // blanks around it dropped; empty: the records stay on the station.
    QString RecordsDatabase;
    // [RECORDS] LINE: the connection string the records window reads the
    // line's records through (a login of the read-only role); empty: the
    // station's own login of DATABASE.
    QString RecordsLine;
};
