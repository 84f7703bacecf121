/*
 * Turns script and input lines into TCommand values. ParseCommand takes the first word as the verb
 * and at most one argument, checks numbers through Bounded, and marks anything unknown or
 * malformed as Bad. The text of send keeps its blanks and goes through Unescape. TLineSplitter
 * holds back the bytes of a stream until a newline ends a line, while ReadScript loads a whole
 * file at once; both drop a trailing CR so CR LF and LF lines read alike.
 */
#include "CommandScript.h"

#include "Bounds.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace modulesim {

namespace {

using TVerb = TCommand::TVerb;

void DropCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

}  // namespace

TCommand ParseCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    TCommand c;
    // A blank line gives no word, and a word starting with '#' is a comment; both return the
    // default Nothing verb. word is not empty here because >> succeeded.
    if (!(in >> word) || word[0] == '#')
        return c;
    // Only the second word is read, and any words after it are ignored; send alone rereads the
    // whole line. Without a second word arg stays empty, which ParseNumber refuses.
    std::string arg;
    in >> arg;
    auto with = [&](TVerb verb, double value = 0) {
        c.Verb = verb;
        c.Number = value;
        return c;
    };
    // The number within its range, or a Bad command that names the range.
    auto bounded = [&](TVerb verb, const TBound& bound) {
        TBounded b = Bounded(word, arg, bound);
        if (!b.Value) {
            c.Error = std::move(b.Error);
            return with(TVerb::Bad);
        }
        return with(verb, *b.Value);
    };
    auto onOff = [&](TVerb verb) {
        // An argument other than on or off gives a Bad command without an Error, so the caller
        // prints its generic message.
        if (arg != "on" && arg != "off")
            return with(TVerb::Bad);
        c.On = arg == "on";
        return with(verb);
    };

    if (word == "load")
        return bounded(TVerb::Load, bounds::Grams);
    if (word == "unstable")
        return arg.empty() ? with(TVerb::Unstable, 1000) : bounded(TVerb::Unstable, bounds::Milliseconds);
    if (word == "silent")
        return with(TVerb::Silent);
    if (word == "talk")
        return with(TVerb::Talk);
    // An unknown argument falls through the remaining checks, none of which match "reply", and
    // ends as a Bad command without an Error.
    if (word == "reply") {
        using TReply = TCommand::TReply;
        if (arg == "auto" || arg == "ok" || arg == "er" || arg == "none") {
            c.Reply = arg == "ok" ? TReply::Ok : arg == "er" ? TReply::Error : arg == "none" ? TReply::None : TReply::Auto;
            return with(TVerb::Reply);
        }
    }
    if (word == "stream")
        return onOff(TVerb::Stream);
    if (word == "flood")
        return onOff(TVerb::Flood);
    if (word == "rate")
        return bounded(TVerb::Rate, bounds::Rate);
    if (word == "status" && (arg == "auto" || arg.size() == 1)) {
        // "auto" stores 0, which Force takes as no forced letter; any other single character is
        // used as the letter unchecked.
        c.Status = arg == "auto" ? 0 : arg[0];
        return with(TVerb::Status);
    }
    if (word == "drift")
        return bounded(TVerb::Drift, bounds::Grams);
    if (word == "sensitivity")
        return bounded(TVerb::Sensitivity, bounds::Factor);
    if (word == "corner")
        return bounded(TVerb::Corner, bounds::Corner);
    if (word == "send" && !arg.empty()) {
        // The text as typed after the word, inner and trailing blanks included.
        const std::size_t at = line.find_first_not_of(" \t", line.find(word) + word.size());
        c.Text = Unescape(line.substr(at));
        return with(TVerb::Send);
    }
    if (word == "wait" || word == "sleep")
        return bounded(TVerb::Wait, bounds::Milliseconds);
    if (word == "drop" && arg.empty())
        return with(TVerb::Drop);
    if (word == "plug" && arg.empty())
        return with(TVerb::Plug);
    if (word == "quit" || word == "exit")
        return with(TVerb::Quit);
    return with(TVerb::Bad);
}

std::optional<double> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // errno catches out-of-range values such as "1e400". *end rejects trailing text such as "5g".
    // isfinite rejects "inf" and "nan", which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing to escape and is copied as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r') {
            out += '\r';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'x' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
                   std::isxdigit((unsigned char)text[i + 2])) {
            // The bounds test makes sure both digits exist: with i at the 'x' of "\x41", substr(i
            // + 1, 2) is "41", giving 'A', and i then skips both digits. A \x without two hex
            // digits falls to the else branch and gives a plain 'x'.
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void TLineSplitter::Append(const char* data, std::size_t n, std::deque<std::string>& lines)
{
    FPartial.append(data, n);
    // Each complete line is moved out; bytes after the last newline stay in FPartial for the next
    // Append or Finish.
    for (std::size_t at; (at = FPartial.find('\n')) != std::string::npos;) {
        std::string line = FPartial.substr(0, at);
        DropCarriageReturn(line);
        lines.push_back(line);
        FPartial.erase(0, at + 1);
    }
}

void TLineSplitter::Finish(std::deque<std::string>& lines)
{
    // An empty remainder adds no line, so a stream ending in a newline gives no extra empty line.
    if (!FPartial.empty())
        lines.push_back(FPartial);
    FPartial.clear();
}

std::optional<std::deque<std::string>> ReadScript(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::deque<std::string> lines;
    // getline also yields a last line that has no newline.
    for (std::string line; std::getline(file, line);) {
        DropCarriageReturn(line);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace modulesim
