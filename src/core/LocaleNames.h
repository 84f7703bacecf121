// Locale identifiers (Windows LCIDs, as [PARA] LANGUAGE holds them) and the
// platform's three-letter abbreviated language names that name the language
// modules; the user's language from the environment, for a run whose
// settings name none.
#pragma once

#include <QString>

#include <cstdint>

// "ENU" for 1033; empty for a locale the table does not know.
QString LocaleAbbreviation(std::uint32_t localeId);

// The locale identifier for a POSIX locale name such as "de_DE.UTF-8" or
// "en" (a language alone takes its first territory here: "zh" is 2052);
// 1033 for "C" and "POSIX"; 0 for one without an identifier here.
std::uint32_t LocaleIdForName(const QString& posixName);

// The user's language as the environment names it: the first entry of
// LANGUAGE, else the first of LC_ALL, LC_MESSAGES and LANG that is set;
// 1033 when none names one that is known here (unset, "C", "POSIX").
std::uint32_t EnvironmentLocaleId();

// A Chinese locale, whose texts are the built-in ones.
bool IsChineseLocale(std::uint32_t localeId);
