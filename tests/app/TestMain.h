// test_app holds one Qt Test class per part of the shell; `test_app <part>`
// runs one of them, `test_app` all.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

using TTestFactory = std::function<std::unique_ptr<QObject>()>;
int RegisterTestClass(const char* part, TTestFactory factory);

#define SCALES_TEST_CLASS(part, Class) \
    static const int Class##Registered = RegisterTestClass(part, [] { return std::make_unique<Class>(); })

// The path of this test executable, for tests that run it as a child.
QString TestExecutable();
