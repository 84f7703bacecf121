// A line typed on a terminal without echo, for the tools that ask for the
// calibration password (scales-passwd, scales-cli). The terminal's echo is
// put back however the prompt ends, a signal included. Plain C++ and POSIX.
#pragma once

#include <optional>
#include <string>

namespace scales {

// Writes prompt to promptFd, turns echo off on the terminal fd (a line end
// still shows), reads one line and turns echo back on. The line without its
// line end (CR LF or LF); nothing when input ends before a line end (Ctrl+D)
// and nothing was typed, or when fd is no terminal. The caller wipes it.
std::optional<std::string> ReadNoEchoLine(int fd, int promptFd, const std::string& prompt);

// Zeroes the text's bytes, then empties it.
void WipeText(std::string& text);

}  // namespace scales
