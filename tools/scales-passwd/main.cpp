// scales-passwd: prints the calibration password setting for iap.ini.
//
//   scales-passwd            asks twice on a terminal, without echo
//   echo secret | scales-passwd
//
// Output: one line CALPASSWORD=$argon2id$..., to put under [PARA]. The
// password is hashed as the bytes typed (UTF-8 on a UTF-8 terminal), which is
// how the console encodes what the operator types in its password box.
#include <QCommandLineParser>
#include <QCoreApplication>

#include "NoEchoPrompt.h"
#include "Utf8.h"

#include <sodium.h>

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t MaxCharacters = 255;  // UTF-16 code units: the console's password box takes no more

// One line from standard input without its line end; false at end of input
// with nothing read.
bool ReadLine(std::string& line)
{
    line.clear();
    bool any = false;
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool ReadHidden(const char* prompt, std::string& line)
{
    // The prompt on standard error: standard output carries the setting.
    std::optional<std::string> typed = scales::ReadNoEchoLine(STDIN_FILENO, STDERR_FILENO, prompt);
    if (!typed)
        return false;
    line = std::move(*typed);
    return true;
}

// The length the console's password box gives the text, in UTF-16 code
// units (a character outside the Basic Multilingual Plane takes two); -1 when
// the bytes are not UTF-8, which nothing typed into the console can match.
long Utf16Length(const std::string& s)
{
    long units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = scales::Utf8SequenceLength(s, i);
        if (n == 0)
            return -1;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

void Wipe(std::string& s)
{
    scales::WipeText(s);
}

int Fail(const char* message, std::string& a, std::string& b)
{
    Wipe(a);
    Wipe(b);
    std::fprintf(stderr, "scales-passwd: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    {
        // Options only; the password never comes from the command line,
        // where other users could see it.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("scales-passwd"));
        QCoreApplication::setApplicationVersion(QStringLiteral(SCALES_VERSION));
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral(
            "Reads the calibration password (twice on a terminal, without echo) and prints\n"
            "the line CALPASSWORD=$argon2id$... to put under [PARA] in iap.ini."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.process(app);
        if (!parser.positionalArguments().isEmpty()) {
            std::fputs("scales-passwd: takes no arguments (see --help)\n", stderr);
            return 2;
        }
    }
    if (sodium_init() < 0) {
        std::fputs("scales-passwd: libsodium could not be initialised\n", stderr);
        return 1;
    }

    std::string password, again;
    termios probe;
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &probe) == 0;
    if (tty) {
        if (!ReadHidden("Calibration password: ", password))
            return Fail("no password given", password, again);
        if (!ReadHidden("Again: ", again))
            return Fail("no password given", password, again);
        if (password != again)
            return Fail("the two passwords differ", password, again);
    } else if (!ReadLine(password)) {
        return Fail("no password given", password, again);
    }
    Wipe(again);

    // An empty password would unlock calibration with an empty box.
    if (password.empty())
        return Fail("the password must not be empty", password, again);
    const long length = Utf16Length(password);
    if (length < 0)
        return Fail("the password is not UTF-8 text; set the terminal to UTF-8", password, again);
    if (length > long(MaxCharacters))
        return Fail("the password is longer than the 255 characters the console accepts", password, again);

    char digest[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(digest, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    Wipe(password);
    if (rc != 0) {
        std::fputs("scales-passwd: out of memory while hashing\n", stderr);
        return 1;
    }
    std::printf("CALPASSWORD=%s\n", digest);
    return 0;
}
