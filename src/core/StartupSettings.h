// What the program takes from iap.ini at start-up.
#pragma once

#include <QString>

#include <cstdint>

struct TStartupSettings {
    QString Com;                 // [COMMUNICATION] COM, default empty
    QString BaudRate = "9600";   // [COMMUNICATION] BAUDRATE; an empty value stays empty
    std::uint32_t Language = 1033;  // [PARA] LANGUAGE
    bool bLanguageSet = false;      // the file names a LANGUAGE (else the shell may ask the environment)
    QString CalPassword;         // [PARA] CALPASSWORD
};
