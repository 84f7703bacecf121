// module-sim: a simulated weighing module on a pseudo-terminal.
//
// Prints the port path on its first line of standard output, then answers
// command frames with "OK"/"ER" and sends weight records as a load-cell board
// would. Load changes and faults come from a script file and standard input.
#include <pty.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const Usage = R"(Usage: module-sim [options]

A simulated weighing module on a pseudo-terminal. The first line on standard
output is the port path (such as /dev/pts/3): type it into the console's port
box. Commands are read from --script FILE, then from standard input.

Options:
  --script FILE    run the commands in FILE first (one a line, # comments)
  --load GRAMS     load on the platform at start (default 0)
  --rate N         weight records a second while streaming (default 10)
  --protocol N     output protocol at start, 0-16; 16 sends a record only
                   when asked with read weight (01 36 00 00 00 00 37)
  --flood          stream records back to back at the line rate (benchmarks)
  --baud N         line rate the flood keeps to (default 115200; 0 = as fast
                   as the pseudo-terminal takes them)
  --link PATH      also make PATH a symbolic link to the port (a link
                   already there is replaced, anything else is kept)
  -v, --verbose    log frames and answers on standard error
  -h, --help       this text

Commands:
  load GRAMS         put GRAMS on the platform; the reading settles through
                     the filter (status U until it does)
  unstable [MS]      shake the platform for MS ms (default 1000): status U
  silent             stop answering and sending: the module is mute
  talk               answer and send again
  reply auto|ok|er|none
                     answer frames normally, or every frame with OK, with
                     ER, or not at all
  stream on|off      continuous weight records on or off
  flood on|off       records back to back at the line rate
  rate N             records a second while streaming
  status X|auto      force the status letter X (I, C, D, ...) or stop forcing
  drift GRAMS        the load cell's zero drifts: the reading is off until a
                     zero calibration
  sensitivity F      the load cell's gain changes by the factor F: the
                     reading is off until a span calibration
  send TEXT          send TEXT as it is (\r \n \\ \xHH escapes)
  wait MS            pause this command source for MS ms
  quit               end the simulator

Frames (lead 01, code, 4-byte little-endian parameter, XOR check byte):
  22 zero   23 tare   24 division value   25 capacity   26 zero calibration
  27 span calibration (test weight)   29 preset 0/1   31 protocol 0-16
  32 debug state on/off   34 reset   35 filter level 0-9   36 read weight
A well-formed frame is answered "OK" (read weight: "OK" and a record); a bad
lead, an unknown code, a wrong check byte, a parameter out of range or a
frame left incomplete for 200 ms is answered "ER". The two bytes 05 11 ask
for one record.
)";

volatile std::sig_atomic_t Running = 1;

void Stop(int)
{
    Running = 0;
}

struct TOptions {
    std::string Script;
    double Load = 0;
    double Rate = 10;
    int Protocol = 0;
    bool Flood = false;
    long Baud = 115200;
    std::string Link;
    bool Verbose = false;
};

std::optional<double> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// "\r\n", "\\" and "\xHH" in a send command.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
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
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The board: load cell, calibration, filter and the settings the frames set.
class TScale {
public:
    // Settings
    int Division = 1;
    long Capacity = 30000;
    int Filter = 3;
    int Protocol = 0;
    // A preset has two intervals: a finer division up to SplitAt grams.
    long SplitAt = 0;
    int DivisionLow = 0;

    // The load cell
    double Load = 0;
    double Drift = 0;
    double Sensitivity = 1;

    bool bDebug = false;
    char Forced = 0;

    explicit TScale(double load) : Load(load) { FFiltered = Raw(); }

    // One 10 ms sample of the converter.
    void Sample(Clock::time_point now)
    {
        double raw = Raw();
        if (now < FShakeUntil)
            raw += FNoise(FRandom) * (20 * Division + 0.02 * std::fabs(Load) * Sensitivity);
        const double alpha = 1.0 / (1 + 2 * Filter);
        FFiltered += (raw - FFiltered) * alpha;
        FNow = now;
    }

    void Shake(Clock::time_point until) { FShakeUntil = std::max(FShakeUntil, until); }

    // Status letter and shown weight.
    std::pair<char, long> Reading() const
    {
        const double gross = Gross() - FZero;
        const double net = gross - FTare;
        const int d = DivisionFor(gross);
        long shown = std::lround(net / d) * d;
        shown = std::clamp(shown, -999999L, 999999L);

        char status;
        if (FNow < FBusyUntil)
            status = FBusyStatus;
        else if (bDebug)
            status = 'D';
        else if (Forced)
            status = Forced;
        else if (gross > Capacity + 9.0 * d)
            status = 'O';
        else if (FNow < FShakeUntil || std::fabs(Raw() - FFiltered) / FGain >= 0.5 * d)
            status = 'U';
        else
            status = 'S';
        return {status, shown};
    }

    // "W", status, sign, six digits, CR LF.
    std::string Record() const
    {
        const auto [status, weight] = Reading();
        char text[16];
        std::snprintf(text, sizeof text, "W%c%c%06ld\r\n", status, weight < 0 ? '-' : '+', std::labs(weight));
        return std::string(text, 11);
    }

    // One frame's effect; false for a parameter the board refuses.
    bool Apply(std::uint8_t code, std::int32_t param, Clock::time_point now)
    {
        const std::int32_t p16 = param & 0xFFFF;
        switch (code) {
        case 0x22:  // zero
            FZero = Gross();
            FTare = 0;
            return true;
        case 0x23:  // tare
            FTare = Gross() - FZero;
            return true;
        case 0x24:  // division value
            if (p16 <= 0)
                return false;
            Division = p16;
            SplitAt = 0;
            return true;
        case 0x25:  // capacity
            if (param <= 0)
                return false;
            Capacity = param;
            SplitAt = 0;
            return true;
        case 0x26:  // zero calibration: the present load is the new zero
            FCalZero = FFiltered;
            FZero = FTare = 0;
            Busy('C', now + milliseconds(500));
            return true;
        case 0x27: {  // span calibration with a test weight of param grams
            if (param <= 0)
                return false;
            const double gain = (FFiltered - FCalZero) / param;
            if (gain <= 1e-6)
                return false;
            FGain = gain;
            Busy('C', now + milliseconds(500));
            return true;
        }
        case 0x29:  // preset: 6/15 kg 2/5 g, or 15/30 kg 5/10 g
            if (p16 == 0) {
                SplitAt = 6000, DivisionLow = 2, Capacity = 15000, Division = 5;
            } else if (p16 == 1) {
                SplitAt = 15000, DivisionLow = 5, Capacity = 30000, Division = 10;
            } else {
                return false;
            }
            return true;
        case 0x31:  // output protocol
            if (param < 0 || param > 16)
                return false;
            Protocol = param;
            return true;
        case 0x32:  // debug state
            bDebug = !bDebug;
            return true;
        case 0x34:  // reset: what is not kept in the board's memory starts again
            FZero = FTare = 0;
            bDebug = false;
            FFiltered = Raw();
            Busy('I', now + milliseconds(1000));
            return true;
        case 0x35:  // filter level
            if (p16 > 9)
                return false;
            Filter = p16;
            return true;
        case 0x36:  // read weight
            return true;
        default:
            return false;
        }
    }

    static bool KnownCode(std::uint8_t code)
    {
        static const std::uint8_t codes[] = {0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x29,
                                             0x31, 0x32, 0x34, 0x35, 0x36};
        return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
    }

private:
    double Raw() const { return Load * Sensitivity + Drift; }
    double Gross() const { return (FFiltered - FCalZero) / FGain; }
    int DivisionFor(double gross) const
    {
        return SplitAt > 0 && std::fabs(gross) <= SplitAt ? DivisionLow : Division;
    }
    void Busy(char status, Clock::time_point until)
    {
        FBusyStatus = status;
        FBusyUntil = until;
    }

    double FFiltered = 0;
    double FCalZero = 0;
    double FGain = 1;
    double FZero = 0;
    double FTare = 0;
    Clock::time_point FNow = Clock::now();
    Clock::time_point FShakeUntil{};
    Clock::time_point FBusyUntil{};
    char FBusyStatus = 'I';
    std::mt19937 FRandom{1};
    std::uniform_real_distribution<double> FNoise{-1.0, 1.0};
};

// Commands from one source, run in order; "wait" holds back the rest.
struct TCommandSource {
    std::deque<std::string> Lines;
    Clock::time_point ResumeAt{};
};

class TSimulator {
public:
    TSimulator(const TOptions& options, int master)
        : FOptions(options), FMaster(master), FScale(options.Load)
    {
        FScale.Protocol = options.Protocol;
        bFlood = options.Flood;
        FRate = options.Rate;
    }

    TCommandSource Script;
    TCommandSource Input;

    // One pass of the main loop; returns the poll timeout for the next.
    int Step(Clock::time_point now)
    {
        while (now >= FNextSample) {
            FScale.Sample(FNextSample);
            FNextSample += milliseconds(10);
        }
        RunCommands(now);
        if (!FRx.empty() && now - FLastRx > milliseconds(200)) {
            Log("incomplete frame " + Hex(FRx));
            FRx.clear();
            Answer(false);
        }
        if (bFlood)
            FillFlood(now);
        else if (Streaming() && now >= FNextRecord) {
            SendRecord();
            FNextRecord = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FRate));
        }
        Flush();
        return 10;
    }

    void RunCommands(Clock::time_point now)
    {
        RunCommands(Script, now);
        RunCommands(Input, now);
    }

    bool WantsWrite() const { return !FOut.empty(); }
    bool Quit() const { return bQuit; }

    void Received(const char* data, size_t n, Clock::time_point now)
    {
        if (bSilent)
            return;
        FRx.append(data, n);
        FLastRx = now;
        bool junk = false;
        while (!FRx.empty()) {
            const auto b0 = std::uint8_t(FRx[0]);
            if (b0 == 0x01) {
                if (FRx.size() < 7)
                    break;
                Frame(FRx.substr(0, 7), now);
                FRx.erase(0, 7);
                continue;
            }
            if (b0 == 0x05) {
                if (FRx.size() < 2)
                    break;
                if (std::uint8_t(FRx[1]) == 0x11) {
                    Log("rx 05 11 -> record");
                    SendRecord();
                    FRx.erase(0, 2);
                    continue;
                }
            }
            size_t n = 1;
            while (n < FRx.size() && FRx[n] != 0x01 && FRx[n] != 0x05)
                ++n;
            Log("rx junk " + Hex(FRx.substr(0, n)));
            FRx.erase(0, n);
            junk = true;
        }
        if (junk)
            Answer(false);
    }

    // Writes what the line takes.
    void Flush()
    {
        while (!FOut.empty()) {
            const ssize_t n = ::write(FMaster, FOut.data(), FOut.size());
            if (n <= 0)
                break;
            FOut.erase(0, size_t(n));
        }
        bBackedUp = !FOut.empty();
    }

private:

    bool Streaming() const { return !bSilent && bStream && FScale.Protocol != 16; }

    void Frame(const std::string& f, Clock::time_point now)
    {
        std::uint8_t check = 0;
        for (int i = 0; i < 6; ++i)
            check ^= std::uint8_t(f[i]);
        const auto code = std::uint8_t(f[1]);
        const std::int32_t param = std::int32_t(std::uint32_t(std::uint8_t(f[2])) | std::uint32_t(std::uint8_t(f[3])) << 8 |
                                                std::uint32_t(std::uint8_t(f[4])) << 16 |
                                                std::uint32_t(std::uint8_t(f[5])) << 24);
        bool ok = check == std::uint8_t(f[6]) && TScale::KnownCode(code);
        if (ok)
            ok = FScale.Apply(code, param, now);
        Log("rx " + Hex(f) + (ok ? "-> OK" : "-> ER"));
        Answer(ok);
        if (ok && code == 0x36)
            SendRecord();
    }

    void Answer(bool ok)
    {
        if (bSilent)
            return;
        switch (FReply) {
        case 'a': Send(ok ? "OK" : "ER"); break;
        case 'o': Send("OK"); break;
        case 'e': Send("ER"); break;
        default: break;
        }
    }

    void Send(const std::string& bytes)
    {
        if (!bSilent)
            FOut += bytes;
    }

    void SendRecord()
    {
        // While the line takes nothing (nobody has the port open) records are
        // lost, as on a real line; kept, they would reach the next reader as
        // a burst of old readings. Answers are kept.
        if (!bBackedUp)
            Send(FScale.Record());
    }

    void FillFlood(Clock::time_point now)
    {
        if (!Streaming())
            return;
        if (FOptions.Baud > 0) {
            const double seconds = std::chrono::duration<double>(now - FFloodClock).count();
            FFloodClock = now;
            FFloodBudget = std::min(FFloodBudget + seconds * FOptions.Baud / 10.0, 2048.0);
        }
        // Bounded, so that commands and frames still get their turn.
        for (int i = 0; i < 2000 && FOut.size() < 4096; ++i) {
            if (FOptions.Baud > 0) {
                if (FFloodBudget < 11)
                    break;
                FFloodBudget -= 11;
            }
            const size_t before = FOut.size();
            SendRecord();
            Flush();
            if (FOptions.Baud <= 0 && !FOut.empty() && FOut.size() >= before)
                break;  // the line is full
        }
    }

    void RunCommands(TCommandSource& source, Clock::time_point now)
    {
        while (!source.Lines.empty() && now >= source.ResumeAt && !bQuit) {
            const std::string line = source.Lines.front();
            source.Lines.pop_front();
            Command(line, source, now);
        }
    }

    void Command(const std::string& line, TCommandSource& source, Clock::time_point now)
    {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            return;
        std::string arg;
        in >> arg;
        std::string rest;
        std::getline(in, rest);
        const std::optional<double> number = ParseNumber(arg);
        auto bad = [&] { std::fprintf(stderr, "module-sim: cannot do \"%s\" (see --help)\n", line.c_str()); };
        auto onOff = [&](bool& flag) {
            if (arg == "on")
                flag = true;
            else if (arg == "off")
                flag = false;
            else
                bad();
        };

        if (word == "load" && number) {
            if (*number != FScale.Load)
                FScale.Shake(now + milliseconds(200));  // putting a load on rocks the platform
            FScale.Load = *number;
        } else if (word == "unstable") {
            FScale.Shake(now + milliseconds(long(number.value_or(1000))));
        } else if (word == "silent") {
            bSilent = true;
            FOut.clear();
            FRx.clear();
        } else if (word == "talk") {
            bSilent = false;
        } else if (word == "reply" && (arg == "auto" || arg == "ok" || arg == "er" || arg == "none")) {
            FReply = arg[0] == 'n' ? 'n' : arg[0] == 'o' ? 'o' : arg[0] == 'e' ? 'e' : 'a';
        } else if (word == "stream") {
            onOff(bStream);
        } else if (word == "flood") {
            onOff(bFlood);
            FFloodClock = now;
            FFloodBudget = 0;
        } else if (word == "rate" && number && *number > 0) {
            FRate = *number;
        } else if (word == "status" && arg == "auto") {
            FScale.Forced = 0;
        } else if (word == "status" && arg.size() == 1) {
            FScale.Forced = arg[0];
        } else if (word == "drift" && number) {
            FScale.Drift = *number;
        } else if (word == "sensitivity" && number && *number > 0) {
            FScale.Sensitivity = *number;
        } else if (word == "send" && !arg.empty()) {
            const size_t at = line.find_first_not_of(" \t", line.find(word) + word.size());
            Send(Unescape(line.substr(at)));
        } else if ((word == "wait" || word == "sleep") && number && *number >= 0) {
            source.ResumeAt = now + milliseconds(long(*number));
        } else if (word == "quit" || word == "exit") {
            bQuit = true;
        } else {
            bad();
            return;
        }
        Log("command: " + line);
    }

    void Log(const std::string& text) const
    {
        if (FOptions.Verbose)
            std::fprintf(stderr, "module-sim: %s\n", text.c_str());
    }

    const TOptions& FOptions;
    int FMaster;
    TScale FScale;
    std::string FRx;
    std::string FOut;
    Clock::time_point FLastRx{};
    Clock::time_point FNextSample = Clock::now();
    Clock::time_point FNextRecord = Clock::now();
    Clock::time_point FFloodClock = Clock::now();
    double FFloodBudget = 0;
    double FRate = 10;
    char FReply = 'a';
    bool bSilent = false;
    bool bStream = true;
    bool bFlood = false;
    bool bQuit = false;
    bool bBackedUp = false;  // the last flush left bytes the line did not take
};

std::optional<TOptions> ParseOptions(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        auto number = [&]() -> std::optional<double> {
            const auto v = value();
            return v ? ParseNumber(*v) : std::nullopt;
        };
        if (a == "-h" || a == "--help") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (a == "-v" || a == "--verbose") {
            o.Verbose = true;
        } else if (a == "--flood") {
            o.Flood = true;
        } else if (a == "--script") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            o.Script = *v;
        } else if (a == "--link") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            o.Link = *v;
        } else if (a == "--load") {
            const auto v = number();
            if (!v)
                return std::nullopt;
            o.Load = *v;
        } else if (a == "--rate") {
            const auto v = number();
            if (!v || *v <= 0)
                return std::nullopt;
            o.Rate = *v;
        } else if (a == "--protocol") {
            const auto v = number();
            if (!v || *v < 0 || *v > 16)
                return std::nullopt;
            o.Protocol = int(*v);
        } else if (a == "--baud") {
            const auto v = number();
            if (!v || *v < 0)
                return std::nullopt;
            o.Baud = long(*v);
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// Complete lines from a descriptor; false at end of file.
bool ReadLines(int fd, std::string& partial, std::deque<std::string>& lines)
{
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        if (!partial.empty())
            lines.push_back(partial);
        partial.clear();
        return false;
    }
    if (n < 0)
        return true;
    partial.append(buf, size_t(n));
    for (size_t at; (at = partial.find('\n')) != std::string::npos;) {
        std::string line = partial.substr(0, at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        partial.erase(0, at + 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<TOptions> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs("module-sim: bad option (see --help)\n", stderr);
        return 2;
    }

    std::deque<std::string> scriptLines;
    if (!options->Script.empty()) {
        std::ifstream file(options->Script);
        if (!file) {
            std::fprintf(stderr, "module-sim: cannot read %s\n", options->Script.c_str());
            return 2;
        }
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            scriptLines.push_back(line);
        }
    }

    // A raw line, and a slave descriptor of our own: the master then never
    // sees a hang-up while the console has the port closed, and nothing the
    // module sends is echoed back to it.
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    int master = -1, slave = -1;
    char name[PATH_MAX] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("module-sim: openpty");
        return 1;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);

    // Only a link left by an earlier run is replaced: a mistyped path must
    // not cost a file.
    bool linked = false;
    if (!options->Link.empty()) {
        struct stat st {};
        if (::lstat(options->Link.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(options->Link.c_str());
        linked = ::symlink(name, options->Link.c_str()) == 0;
        if (!linked)
            std::fprintf(stderr, "module-sim: cannot link %s: %s\n", options->Link.c_str(), std::strerror(errno));
    }

    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = Stop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);

    std::printf("%s\n", name);
    std::fflush(stdout);

    TSimulator sim(*options, master);
    sim.Script.Lines = std::move(scriptLines);
    bool stdinOpen = true;
    std::string stdinPartial;
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);

    int timeout = 0;
    while (Running && !sim.Quit()) {
        pollfd fds[2] = {{master, short(POLLIN | (sim.WantsWrite() ? POLLOUT : 0)), 0},
                         {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeout);
        const Clock::time_point now = Clock::now();
        if (n < 0 && errno != EINTR) {
            std::perror("module-sim: poll");
            break;
        }
        // Commands first: a command typed before a frame was sent acts on it.
        if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            stdinOpen = ReadLines(STDIN_FILENO, stdinPartial, sim.Input.Lines);
        sim.RunCommands(now);
        if (n > 0 && (fds[0].revents & POLLIN)) {
            char buf[4096];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got > 0)
                sim.Received(buf, size_t(got), now);
        }
        timeout = sim.Step(now);
    }

    if (linked)
        ::unlink(options->Link.c_str());
    ::close(slave);
    ::close(master);
    return 0;
}
