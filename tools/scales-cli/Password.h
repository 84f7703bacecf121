// The calibration password as the operator gives it to the command line:
// typed on the terminal without echo, or kept in a file only its owner may
// read. Never from an argument or the environment, where others see it.
#pragma once

#include <QString>

#include <optional>

// The text the console's password box would hold: at most 255 characters.
constexpr int MaxPasswordLength = 255;

// Asks on the controlling terminal (/dev/tty) with echo off. Nothing when
// input ends before a line (Ctrl+D). Throws ECliFailure(Usage) without a
// terminal.
std::optional<QString> AskPassword(const QString& prompt);

// The first line of path. Throws ECliFailure(Usage) unless path is a
// regular file that group and others may not read or write (mode 0600).
QString PasswordFromFile(const QString& path);
