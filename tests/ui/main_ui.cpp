// test_ui [class [Qt Test options]]: runs one test class, or all of them.
#include <QApplication>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

QObject* NewTestTextToInt();
QObject* NewTestCalPassword();
QObject* NewTestWindow();
QObject* NewTestCommands();
QObject* NewTestTrendWindow();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the program's application object does: message boxes have an empty title.
    QGuiApplication::setApplicationDisplayName(QString());

    const std::vector<std::pair<const char*, std::function<QObject*()>>> classes{
        {"convert", NewTestTextToInt},
        {"password", NewTestCalPassword},
        {"window", NewTestWindow},
        {"commands", NewTestCommands},
        {"trend", NewTestTrendWindow},
    };
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    if (only) {
        --argc;
        ++argv;
        argv[0] = argv[-1];
    }
    int failed = 0;
    bool ran = false;
    for (const auto& [name, make] : classes) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        ran = true;
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv) != 0;
    }
    if (!ran) {
        qCritical("no test class named %s", only);
        return 2;
    }
    return failed;
}
