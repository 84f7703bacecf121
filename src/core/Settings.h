// The settings file iap.ini: read once at start-up, its two [COMMUNICATION]
// lines written once at shutdown.
#pragma once

#include "Exceptions.h"
#include "StartupSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Reading or writing iap.ini failed; the message names the full path.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A settings file larger than this is not read (nor rewritten).
constexpr std::int64_t MaxSettingsBytes = 16 << 20;

// Section and key names match without regard to case. A missing file (or a
// dangling link) gives every default, and so does one that cannot be read:
// no permission, an I/O error, no regular file (never blocking on a FIFO or
// reading a device). A file larger than MaxSettingsBytes throws "Unable to
// read <path>".
TStartupSettings ReadSettingsFile(const QString& iniPath);

// The values the reader takes from a file's text; none when it cannot be
// taken in (out of memory).
std::optional<TStartupSettings> SettingsFromText(const QByteArray& text);

// Sets [COMMUNICATION] COM and BAUDRATE, keeping every other byte of the
// file, and replaces the file atomically (in place where its folder takes no
// new file but the file may be written). Throws "Unable to write to <path>"
// and leaves the file as it was.
void WriteCommSettingsFile(const QString& iniPath, const QString& com, const QString& baudRate);

// The text edit behind WriteCommSettingsFile: `text` with the values of the
// two keys the reader would see replaced, missing ones added to the section,
// a missing section appended. Line breaks and NULs in the values are dropped
// so a typed text cannot add lines to the file, and so are blanks around
// them, which the reader would not give back.
QByteArray SetCommSettings(const QByteArray& text, const QByteArray& com, const QByteArray& baudRate);

// "LANGUAGE" as the decimal (or $/0x hexadecimal) number it holds; the
// default 1033 for anything else.
std::uint32_t LocaleIdFromText(const QByteArray& text);
