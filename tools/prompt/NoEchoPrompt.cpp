/*
 * Reads one line from a terminal with echo off and puts the terminal back afterwards.
 * ReadNoEchoLine saves the settings in file-level state and installs a handler for the
 * interrupt-like signals that restores echo before the signal ends the program. It then reads byte
 * by byte up to a line end, restores echo and the earlier handlers, and returns the line. WipeText
 * zeroes a string's buffer through libsodium before clearing it.
 */
#include "NoEchoPrompt.h"

#include <sodium.h>

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace scales {

namespace {

// The terminal as it was before echo went off, put back even when a
// signal ends the program at the prompt.
int TerminalFd = -1;
termios SavedTerminal;
volatile std::sig_atomic_t EchoOff = 0;

void RestoreEcho()
{
    if (EchoOff) {
        tcsetattr(TerminalFd, TCSAFLUSH, &SavedTerminal);
        EchoOff = 0;
    }
}

void OnSignal(int sig)
{
    RestoreEcho();
    // Back to the default action, then raised again, so the process ends with the signal's usual
    // status once the terminal is restored.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int PromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

void WipeText(std::string& text)
{
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

std::optional<std::string> ReadNoEchoLine(int fd, int promptFd, const std::string& prompt)
{
    if (tcgetattr(fd, &SavedTerminal) != 0)
        return std::nullopt;
    TerminalFd = fd;
    struct sigaction previous[std::size(PromptSignals)];
    struct sigaction restore {};
    restore.sa_handler = OnSignal;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(PromptSignals); ++i)
        sigaction(PromptSignals[i], &restore, &previous[i]);

    termios quiet = SavedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL | ICANON;
    // The flag is set before echo goes off, so a signal arriving between the two steps still
    // restores the settings.
    EchoOff = 1;
    tcsetattr(fd, TCSAFLUSH, &quiet);
    [[maybe_unused]] const ssize_t written = ::write(promptFd, prompt.data(), prompt.size());

    std::string line;
    bool bLine = false;
    char c;
    for (;;) {
        // One byte at a time, so nothing after the line end is taken from fd.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            break;
        if (c == '\n') {
            bLine = true;
            break;
        }
        line.push_back(c);
    }
    // The last byte read is cleared as well, not only the line.
    c = 0;
    RestoreEcho();
    for (std::size_t i = 0; i < std::size(PromptSignals); ++i)
        sigaction(PromptSignals[i], &previous[i], nullptr);
    TerminalFd = -1;
    if (!bLine) {
        // End of input at the prompt: the line the terminal did not end.
        [[maybe_unused]] const ssize_t nl = ::write(promptFd, "\n", 1);
        WipeText(line);
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace scales
