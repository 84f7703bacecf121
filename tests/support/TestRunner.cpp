/*
 * Holds the registries filled by the static registration macros and runs them from main. RunTests
 * first looks for a child mode, then builds the application object, then hands each selected test
 * class to QTest::qExec with the remaining arguments. The registry is a function-local static, so
 * registrations from other files' static initialisers find it built, whatever their order.
 */
#include "TestRunner.h"

#include <QtTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TRegistry {
    std::vector<std::pair<const char*, TTestFactory>> Classes;
    std::vector<std::pair<const char*, TChildMode>> ChildModes;
    TApplicationFactory Application;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

}  // namespace

int RegisterTestClass(const char* part, TTestFactory factory)
{
    Registry().Classes.emplace_back(part, std::move(factory));
    // The returned count gives the macro's static variable a value, so registration happens during
    // static initialisation.
    return int(Registry().Classes.size());
}

int RegisterTestApplication(TApplicationFactory factory)
{
    Registry().Application = std::move(factory);
    return 1;
}

int RegisterChildMode(const char* option, TChildMode mode)
{
    Registry().ChildModes.emplace_back(option, mode);
    return int(Registry().ChildModes.size());
}

QString TestExecutable()
{
    return QCoreApplication::applicationFilePath();
}

int RunTests(int argc, char** argv)
{
    const TRegistry& registry = Registry();
    for (const auto& [option, mode] : registry.ChildModes) {
        // A child mode matches only as the first argument; the first match wins, and then neither
        // an application nor any test is made.
        if (argc > 1 && std::strcmp(argv[1], option) == 0)
            return mode(argc, argv);
    }

    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    // A first argument not starting with '-' names one part and is removed, so Qt Test sees only
    // its own options; e.g. "exe trend -v2" passes "exe -v2".
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    // The trailing null ends argv as main receives it; n does not count it.
    args.push_back(nullptr);
    int n = argc - (only ? 1 : 0);
    const std::unique_ptr<QCoreApplication> app = registry.Application
                                                      ? registry.Application(n, args.data())
                                                      : std::make_unique<QCoreApplication>(n, args.data());
    int failed = 0;
    bool ran = false;
    for (const auto& [part, make] : registry.Classes) {
        if (only && std::strcmp(only, part) != 0)
            continue;
        ran = true;
        const std::unique_ptr<QObject> test = make();
        // Counts the classes that failed, not the test functions, so the exit status is the number
        // of failing classes.
        failed += QTest::qExec(test.get(), n, args.data()) != 0;
    }
    if (!ran) {
        // A part name that matches no registered class exits with status 2.
        std::fprintf(stderr, "no test class named %s\n", only);
        return 2;
    }
    return failed;
}
