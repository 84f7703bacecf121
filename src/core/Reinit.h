// Language modules: a Qt translation (.qm) beside the executable or in the
// installed data folder, named after the executable with the locale's
// abbreviated language name as extension. The window's part, re-applying the
// texts of every open window, is in ReloadAllForms.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QTranslator;

namespace Reinit {

// The files to try, in order: the executable's path with its extension (or,
// when its file name has none, with "." added) followed by `abbreviation`,
// then the same with its first two letters. Empty without an abbreviation.
QStringList LanguageModuleCandidates(const QString& exePath, const QString& abbreviation);

// A module is data from outside; one larger than this is not read.
constexpr std::int64_t MaxModuleBytes = 64 << 20;

// What became of one module file.
enum class TModuleLoad {
    Loaded,      // `module` holds it
    Missing,     // no such file (a dangling link included)
    Unopenable,  // there, but not a regular file that can be read whole
    Malformed,   // read, but not a sound translation
};

// Reads the file at `path` (never blocking, see ReadRegularFile) and loads it
// into `module` when it is a sound translation; installs nothing.
TModuleLoad LoadModuleFile(const QString& path, std::unique_ptr<QTranslator>& module);
// The same for bytes already read: Loaded or Malformed.
TModuleLoad LoadModuleData(QByteArray data, std::unique_ptr<QTranslator>& module);

// Finds the module for the locale, beside the executable and then in the
// installed data folder (InstalledModuleStem), installs it as the program's
// one translation and returns it; nullptr when there is none. A file that is
// there but cannot be opened counts as missing. Throws Exception("Unable to
// read <path>") when a module file was read but is malformed: only after the
// next sound module, if any, has been installed in its place.
QTranslator* LoadLanguageModule(std::uint32_t localeId);
QTranslator* LoadLanguageModule(std::uint32_t localeId, const QString& exePath);

// Installs `module` as the program's one translation, removing and freeing
// the previous one. Returns it, or nullptr without an application object.
QTranslator* SwitchResourceModule(std::unique_ptr<QTranslator> module);

// The module installed now, or nullptr.
QTranslator* CurrentLanguageModule();

// Back to the built-in texts.
void FreeLanguageModule();

}  // namespace Reinit
