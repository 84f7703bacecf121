/*
 * Shared helpers for the INI files: trimming, cutting an inline comment off a value, and writing a
 * file whole through a temporary that is then renamed over it.
 */
#include "IniFile.h"

#include "Digest.h"

#include <fstream>
#include <system_error>

namespace scales {

namespace fs = std::filesystem;

std::string IniTrimmed(std::string text)
{
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

std::string IniValue(std::string raw)
{
    // Only a ';' after a space or tab starts a comment: "a;b" keeps its semicolon and "5 ; note"
    // becomes "5". A ';' at index 0 is kept.
    for (std::size_t at = raw.find(';'); at != std::string::npos; at = raw.find(';', at + 1)) {
        if (at > 0 && (raw[at - 1] == ' ' || raw[at - 1] == '\t')) {
            raw.erase(at);
            break;
        }
    }
    return IniTrimmed(std::move(raw));
}

bool WriteWholeFile(const fs::path& file, const std::string& text)
{
    // Eight hex digits of a fresh UUID make the name distinct. For data.ini the temporary is
    // ".data.xxxxxxxx".
    const std::string tag = "." + NewUuid().substr(0, 8);
    const fs::path temporary = file.parent_path() / (u8"." + file.stem().u8string() + std::u8string(tag.begin(), tag.end()));
    std::error_code ec;
    // The error is ignored here. A folder that cannot be made shows up as the stream failing
    // below.
    fs::create_directories(file.parent_path(), ec);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        // Renames only after close reports success, so a short write never replaces the file.
        if (out)
            fs::rename(temporary, file, ec);
        if (!out || ec) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    return true;
}

}  // namespace scales
