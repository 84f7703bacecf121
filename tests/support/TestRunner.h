// The one runner of every test executable: `<executable> [part] [Qt Test
// options]` runs the class registered as part, or all of them in the order
// they were linked.
//
// Naming: tests/<layer>/tst_<part>.cpp holds class Test<Part>, registered
// as SCALES_TEST_CLASS("<part>", Test<Part>) and run by CTest as
// <layer>.<part> (just <layer> when the part is the layer).
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

using TTestFactory = std::function<std::unique_ptr<QObject>()>;
using TApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;
// A child process a test starts from its own executable; gets the whole
// command line and returns the exit code.
using TChildMode = int (*)(int argc, char** argv);

int RegisterTestClass(const char* part, TTestFactory factory);
int RegisterTestApplication(TApplicationFactory factory);
int RegisterChildMode(const char* option, TChildMode mode);

#define SCALES_TEST_CLASS(part, Class) \
    static const int Class##Registered = RegisterTestClass(part, [] { return std::make_unique<Class>(); })

// The application object the tests run under; without one a QCoreApplication,
// so that the lower layers show when they need more.
#define SCALES_TEST_APPLICATION(Class)                                                            \
    static const int ScalesTestApplicationRegistered = RegisterTestApplication(                  \
        [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> { return std::make_unique<Class>(argc, argv); })

// `<executable> option ...` runs mode instead of the tests; option starts with "--".
#define SCALES_TEST_CHILD_MODE(option, mode) \
    static const int mode##Registered = RegisterChildMode(option, mode)

// The path of this test executable, for tests that run one of its child modes.
QString TestExecutable();

int RunTests(int argc, char** argv);
