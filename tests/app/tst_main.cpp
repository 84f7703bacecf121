/*
 * Test classes register themselves by part name during static initialisation, and main runs them
 * one after another. A first argument that does not start with '-' selects the part of that name
 * and is removed before Qt and Qt Test see the arguments. "--write-loop <ini>" turns the
 * executable into the writer child that the kill test starts. The exit code is the sum of the
 * failures of each class run, or 2 when no part matched.
 */
#include "TestMain.h"

#include "Settings.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TRegistered {
    const char* part;
    TTestFactory factory;
};

// The vector is a function-local static, so registrations made from other files' static
// initialisers find it built whatever the order of initialisation.
std::vector<TRegistered>& Registry()
{
    static std::vector<TRegistered> all;
    return all;
}

// Child of the kill test: rewrites iap.ini with alternating values and
// reports each finished write on stdout until it is killed.
int WriteLoop(const char* iniPath)
{
    for (unsigned i = 0;; ++i) {
        // Odd passes write COM1/9600 and even passes COM22/115200, and each finished write is
        // flushed as one line so the parent can count whole writes.
        WriteCommSettingsFile(QString::fromLocal8Bit(iniPath), i % 2 ? "COM1" : "COM22", i % 2 ? "9600" : "115200");
        std::fputs("written\n", stdout);
        std::fflush(stdout);
    }
}

}  // namespace

int RegisterTestClass(const char* part, TTestFactory factory)
{
    Registry().push_back({part, std::move(factory)});
    // The count only gives the static in SCALES_TEST_CLASS a value to be initialised with.
    return int(Registry().size());
}

QString TestExecutable()
{
    return QCoreApplication::applicationFilePath();
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-loop") == 0)
        return WriteLoop(argv[2]);

    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    int n = int(args.size());
    QApplication app(n, args.data());
    int failed = 0;
    bool ran = false;
    for (const TRegistered& r : Registry()) {
        if (only && std::strcmp(only, r.part) != 0)
            continue;
        ran = true;
        const std::unique_ptr<QObject> test = r.factory();
        // Each class gets the filtered arguments, so Qt Test options still apply to every part
        // that runs.
        failed += QTest::qExec(test.get(), n, args.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test part named %s\n", only);
        return 2;
    }
    return failed;
}
