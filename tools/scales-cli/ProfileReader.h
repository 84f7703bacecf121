// The [PROFILE] section of a calibration profile, read only as far as apply
// needs it: the module settings a batch shares. A stand-in until the
// profiles' own reader can be linked here; it reads the same files.
#pragma once

#include <QString>

#include <optional>

struct TProfileSettings {
    QString Path;
    QString Name;                      // NAME
    std::optional<QString> Division;   // DIVISION, or instead
    std::optional<QString> Preset;     // PRESET
    std::optional<QString> Capacity;   // CAPACITY
    std::optional<QString> Filter;     // FILTER
    std::optional<QString> Protocol;   // PROTOCOL
};

// $XDG_CONFIG_HOME/quorvane-scales/profiles/ (~/.config/... without it).
QString ProfileFolder();

// A name is looked for in ProfileFolder() as NAME.ini; a word with a "/"
// is a file path. Throws ECliFailure(Usage) when the file cannot be read,
// is no INI text, names both DIVISION and PRESET, or sets nothing.
TProfileSettings ReadProfile(const QString& nameOrPath);
