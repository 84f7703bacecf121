// module-sim: a simulated weighing module on a pseudo-terminal.
//
// Prints the port path on its first line of standard output, then answers
// command frames with "OK"/"ER" and sends weight records as a load-cell board
// would. Load changes and faults come from a script file and standard input.
#include "Bounds.h"
#include "Help.h"
#include "RawPty.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <variant>

using namespace modulesim;

namespace {

// The simulator's own options plus two paths only main uses: the script read before the loop and
// the link to the port; an empty string means the option was not given.
struct TOptions {
    TSimOptions Sim;
    std::string Script;
    std::string Link;
};

// The options, or the exit code when the program ends here.
std::variant<TOptions, int> ParseOptions(const QCoreApplication& app)
{
    // The read-weight frame's hex goes into the --protocol help, so the user can see what protocol
    // 16 waits for.
    const QString readWeight = QString::fromStdString(ReadWeightFrameHex());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated weighing module on a pseudo-terminal. The first line on standard\n"
        "output is the port path (such as /dev/pts/3): type it into the console's port\n"
        "box. Commands are read from --script FILE, then from standard input.");
    const QCommandLineOption script("script", "run the commands in FILE first (one a line, # comments)", "FILE");
    const QCommandLineOption load("load", "load on the platform at start (default 0)", "GRAMS");
    const QCommandLineOption rate("rate", "weight records a second while streaming (default 10)", "N");
    const QCommandLineOption protocol("protocol", "output protocol at start, 0-16; 16 sends a record only when asked "
                                      "with read weight (" + readWeight + ")", "N");
    const QCommandLineOption flood("flood", "stream records back to back at the line rate (benchmarks)");
    const QCommandLineOption baud("baud", "line rate the flood keeps to (default 115200; 0 = as fast as the "
                                  "pseudo-terminal takes them)", "N");
    const QCommandLineOption link("link", "also make PATH a symbolic link to the port (a link already there is "
                                  "replaced, anything else is kept)", "PATH");
    const QCommandLineOption verbose({"v", "verbose"}, "log frames and answers on standard error");
    // What calibration corrects and what it cannot.
    const QCommandLineOption zeroError("zero-error", "the load cell reads GRAMS on an empty platform until a zero "
                                       "calibration (default 0)", "GRAMS");
    const QCommandLineOption spanError("span-error", "the load cell reads PERCENT too much (negative: too little) "
                                       "until a span calibration (default 0)", "PERCENT");
    const QCommandLineOption nonlinearity("nonlinearity", "the reading bends as a parabola through 0 and the "
                                          "capacity, PERCENT of the capacity off at half of it; calibration "
                                          "leaves it (default 0)", "PERCENT");
    const QCommandLineOption noise("noise", "reading noise, standard deviation in GRAMS (default 0)", "GRAMS");
    const QCommandLineOption seed("seed", "seed of the noise, so that a run repeats (default 1)", "N");
    const QCommandLineOption driftRate("drift-rate", "the zero drifts by GRAMS a minute from the start; a zero "
                                       "calibration takes away what has drifted so far (default 0)", "GRAMS");
    const QCommandLineOption creep("creep", "after a load change the reading is PERCENT of the change short and "
                                   "creeps to the load (default 0)", "PERCENT");
    const QCommandLineOption creepTime("creep-time", "time constant of the creep (default 60)", "SECONDS");
    const QCommandLineOption cornerError("corner-error", "the load at corner 1, 2, 3, 4 (command corner N) reads "
                                         "that PERCENT too much (default 0,0,0,0)", "P1,P2,P3,P4");
    const QCommandLineOption help({"h", "help"}, "this text");
    const QCommandLineOption version("version", "the program's version");
    parser.addOptions({script, load, rate, protocol, flood, baud, link, verbose, zeroError, spanError, nonlinearity,
                       noise, seed, driftRate, creep, creepTime, cornerError, help, version});

    // bad prints the message and returns exit code 2; inside number and the corner loop that
    // return is dropped and bAllGood records the failure instead, so every bad value is reported
    // before the program ends.
    auto bad = [](const QString& what) {
        std::fprintf(stderr, "module-sim: %s (see --help)\n", qPrintable(what));
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return bad(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return bad("unexpected argument " + parser.positionalArguments().constFirst());
    if (parser.isSet(help)) {
        std::printf("%s%s", qPrintable(parser.helpText()), CommandsHelp().c_str());
        return 0;
    }
    // showVersion prints the version and ends the process itself, so nothing follows it on this
    // path.
    if (parser.isSet(version))
        parser.showVersion();

    TOptions o;
    o.Sim.Flood = parser.isSet(flood);
    o.Sim.Verbose = parser.isSet(verbose);
    // encodeName gives the path in the local file-name encoding the POSIX calls below expect.
    o.Script = QFile::encodeName(parser.value(script)).toStdString();
    o.Link = QFile::encodeName(parser.value(link)).toStdString();
    // A number option's value within its bound, its default when not given.
    bool bAllGood = true;
    // Not given, the option keeps its default; given but refused by Bounded, the error is printed
    // and the default is returned, so parsing goes on and later options are checked too. For
    // example, "--rate abc --noise -5" reports both, and the function then returns 2.
    auto number = [&](const QCommandLineOption& option, double fallback, const TBound& bound) {
        if (!parser.isSet(option))
            return fallback;
        const TBounded v =
            Bounded("--" + option.names().constFirst().toStdString(), parser.value(option).toStdString(), bound);
        if (!v.Value) {
            bad(QString::fromStdString(v.Error));
            bAllGood = false;
        }
        return v.Value.value_or(fallback);
    };
    o.Sim.Load = number(load, o.Sim.Load, bounds::Grams);
    o.Sim.Rate = number(rate, o.Sim.Rate, bounds::Rate);
    o.Sim.Protocol = int(number(protocol, o.Sim.Protocol, bounds::Protocol));
    o.Sim.Baud = long(number(baud, double(o.Sim.Baud), bounds::Baud));
    TScaleErrors& e = o.Sim.Errors;
    e.ZeroError = number(zeroError, e.ZeroError, bounds::Grams);
    e.SpanError = number(spanError, e.SpanError, bounds::SpanError);
    e.Nonlinearity = number(nonlinearity, e.Nonlinearity, bounds::Nonlinearity);
    e.Noise = number(noise, e.Noise, bounds::Noise);
    e.Seed = std::uint32_t(number(seed, e.Seed, bounds::Seed));
    e.DriftRate = number(driftRate, e.DriftRate, bounds::DriftRate);
    e.Creep = number(creep, e.Creep, bounds::Creep);
    e.CreepTime = number(creepTime, e.CreepTime, bounds::CreepTime);
    // The list must have exactly as many parts as CornerError has corners; a wrong count is
    // reported, yet the parts that are there are still checked one by one, so "1,x" reports both
    // the count and the bad "x".
    if (parser.isSet(cornerError)) {
        const QStringList parts = parser.value(cornerError).split(',');
        if (parts.size() != int(e.CornerError.size())) {
            bad("--corner-error: four percents, one for each corner (not \"" + parser.value(cornerError) + "\")");
            bAllGood = false;
        }
        for (int i = 0; i < parts.size() && i < int(e.CornerError.size()); ++i) {
            const TBounded v = Bounded("--corner-error", parts[i].trimmed().toStdString(), bounds::CornerError);
            if (!v.Value) {
                bad(QString::fromStdString(v.Error));
                bAllGood = false;
            }
            e.CornerError[std::size_t(i)] = v.Value.value_or(0);
        }
    }
    // Exit code 2 comes only after every message has been printed.
    if (!bAllGood)
        return 2;
    return o;
}

// readlink neither ends the buffer with a NUL nor fails on a long target; it returns the length,
// so the string is built from n. Fails on a missing path, on something that is not a link, or on a
// link pointing elsewhere.
bool LinksTo(const std::string& link, const std::string& target)
{
    char buf[PATH_MAX] = {};
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 && std::string(buf, std::size_t(n)) == target;
}

// Only a link, left by an earlier run or another simulator, is replaced: a
// mistyped path must not cost a file. The new link takes the old one's
// place in one step, so a console polling the path never misses it.
bool LinkTo(const std::string& link, const std::string& target)
{
    // lstat does not follow a link, so any existing link counts as replaceable; a missing path
    // makes lstat fail and the link is simply made. errno from lstat is unset on success, hence
    // the explicit EEXIST.
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "module-sim: cannot link %s: %s\n", link.c_str(), std::strerror(EEXIST));
        return false;
    }
    // The process id keeps two simulators linking the same path from sharing a temporary name; a
    // leftover from a run with the same id is removed first. rename then swaps the new link in
    // over the old.
    const std::string temporary = link + ".module-sim-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "module-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Written only by Stop; a volatile sig_atomic_t is the type the standard lets a signal handler
// write.
volatile std::sig_atomic_t Running = 1;

void Stop(int)
{
    Running = 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("module-sim");
    QCoreApplication::setApplicationVersion(PROJECT_VERSION);
    // Qt takes the user's locale; numbers in commands and scripts are
    // written with a point wherever the simulator runs.
    std::setlocale(LC_NUMERIC, "C");

    // Holds either the options or the exit code ParseOptions chose.
    const std::variant<TOptions, int> parsed = ParseOptions(app);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const TOptions& options = std::get<TOptions>(parsed);

    // The script is read before the port is opened, so an unreadable file ends the run with 2
    // before any port path is printed.
    std::deque<std::string> scriptLines;
    if (!options.Script.empty()) {
        auto lines = ReadScript(options.Script);
        if (!lines) {
            std::fprintf(stderr, "module-sim: cannot read %s\n", options.Script.c_str());
            return 2;
        }
        scriptLines = std::move(*lines);
    }

    // A slave descriptor of our own keeps the master from a hang-up while the
    // console has the port closed.
    TRawPty line;
    // The pair is always set up at 115200; --baud only paces the flood inside the simulator.
    if (!OpenRawPty(line, B115200)) {
        std::perror("module-sim: openpty");
        return 1;
    }
    const bool linking = !options.Link.empty();
    // linked says whether the path currently holds our link; a failed link is reported and the
    // simulator runs on without it.
    bool linked = linking && LinkTo(options.Link, line.SlavePath);

    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of killing the
    // program.
    std::signal(SIGPIPE, SIG_IGN);
    // The handler only clears Running; a signal during poll makes it return -1 with EINTR, which
    // the loop lets pass, and the loop condition then ends the run.
    struct sigaction stop {};
    stop.sa_handler = Stop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);

    // The path is flushed at once, since a pipe reader would otherwise wait for a full buffer.
    std::printf("%s\n", line.SlavePath.c_str());
    std::fflush(stdout);

    // While the line is dropped, Master is -1 and the write reports failure, which the simulator
    // takes as nothing written.
    TSimulator sim(options.Sim, [&line](const char* data, std::size_t n) -> ssize_t {
        return line.Master >= 0 ? ::write(line.Master, data, n) : -1;
    }, Clock::now());
    sim.Script.Lines = std::move(scriptLines);
    // Pulled, an adapter's device node goes, and with it the links to it.
    sim.Drop = [&] {
        if (linked && LinksTo(options.Link, line.SlavePath))
            ::unlink(options.Link.c_str());
        linked = false;
        CloseRawPty(line);
    };
    // Does nothing while a line is open; otherwise a new pair, whose path may differ, is linked
    // again and printed as a new line on standard output for whoever watches it.
    sim.Plug = [&] {
        if (line.Master >= 0)
            return;
        if (!OpenRawPty(line, B115200)) {
            std::perror("module-sim: openpty");
            return;
        }
        if (linking)
            linked = LinkTo(options.Link, line.SlavePath);
        std::printf("%s\n", line.SlavePath.c_str());
        std::fflush(stdout);
    };
    bool stdinOpen = true;
    TLineSplitter stdinLines;
    // Non-blocking, so a read after a spurious wake returns EAGAIN instead of stalling the line;
    // the splitter keeps a partial line until its end arrives.
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);

    // Zero on the first pass, so Step runs at once and sets the real wait.
    int timeout = 0;
    while (Running && !sim.Quit()) {
        // poll ignores a negative descriptor: a dropped line or a closed standard input stops
        // waking it. POLLOUT is asked only while output is pending, since a writable line would
        // otherwise wake poll every time.
        pollfd fds[2] = {{line.Master, short(POLLIN | (sim.WantsWrite() ? POLLOUT : 0)), 0},
                         {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeout);
        const Clock::time_point now = Clock::now();
        // On EINTR n is negative, so both reads are skipped but commands and Step still run before
        // Running is checked again.
        if (n < 0 && errno != EINTR) {
            std::perror("module-sim: poll");
            break;
        }
        // Commands first: a command typed before a frame was sent acts on it.
        if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[1024];
            // Zero means end of input; any error other than EAGAIN or EINTR also closes standard
            // input, and Finish hands on a last line that had no line end.
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got > 0) {
                stdinLines.Append(buf, std::size_t(got), sim.Input.Lines);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                stdinLines.Finish(sim.Input.Lines);
                stdinOpen = false;
            }
        }
        sim.RunCommands(now);
        // Master is checked again because a drop command run just above may have closed the line
        // after poll returned.
        if (n > 0 && line.Master >= 0 && (fds[0].revents & POLLIN)) {
            char buf[4096];
            const ssize_t got = ::read(line.Master, buf, sizeof buf);
            if (got > 0)
                sim.Received(buf, std::size_t(got), now);
        }
        // Step's answer becomes the next poll timeout; bytes from the line or standard input wake
        // the loop sooner.
        timeout = sim.Step(now);
    }

    // A simulator started since has taken the link over: it stays.
    if (linked && LinksTo(options.Link, line.SlavePath))
        ::unlink(options.Link.c_str());
    // Harmless after a drop: CloseRawPty skips descriptors already set to -1.
    CloseRawPty(line);
    return 0;
}
