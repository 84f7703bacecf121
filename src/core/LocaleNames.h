// Locale identifiers (Windows LCIDs, as [PARA] LANGUAGE holds them) and the
// platform's three-letter abbreviated language names that name the language
// modules.
#pragma once

#include <QString>

#include <cstdint>

// "ENU" for 1033; empty for a locale the table does not know.
QString LocaleAbbreviation(std::uint32_t localeId);
