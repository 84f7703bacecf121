// Reading a file that comes from outside (the settings file, a language
// module): only a regular file, after following links, is read, never more
// than a bound, and nothing blocks: a FIFO, a device or a directory under
// that name is refused before anything is read from it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class TFileReadStatus {
    Read,        // Data holds the whole file
    Missing,     // no such file; a dangling link counts as missing
    NotRegular,  // a FIFO, device, socket or directory
    TooLarge,    // more than the bound
    Failed,      // permission, I/O error, link loop ...
};

struct TFileRead {
    TFileReadStatus Status = TFileReadStatus::Missing;
    QByteArray Data;
};

TFileRead ReadRegularFile(const QString& path, std::int64_t maxBytes);
