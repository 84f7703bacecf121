// What the calibration layer's INI files (profiles, weight sets) share: how
// a value is read from its raw text, and how a file is written whole.
#pragma once

#include <filesystem>
#include <string>

namespace scales {

// Without blanks (space, tab, CR) at either end.
std::string IniTrimmed(std::string text);

// A value as the files write it: without a comment after " ;" (a ';' with a
// blank before it) and the blanks around what is left.
std::string IniValue(std::string raw);

// Writes text to file through a temporary beside it renamed over the file, so
// that a reader finds the old file or the new one, never a part; the folder
// is made when missing. False, and no temporary left, when it could not.
bool WriteWholeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace scales
