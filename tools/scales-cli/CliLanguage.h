// The language of scales-cli's messages: the user's (EnvironmentLocaleId:
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG) through the console's own language
// module for it, found where the console finds it; the built-in Chinese texts for a Chinese user without
// one; English otherwise.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// The Windows locale identifier the console's modules are named after
// (1033 for en_US); 0 for a locale the console has no name for.
std::uint32_t LocaleIdFor(const QLocale& locale);

// Installs the module for the system locale; returns the file loaded
// (":/scales-cli/english.qm" for the built-in English), empty for none.
QString LoadCliLanguage();
