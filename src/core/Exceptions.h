// Exceptions the program raises and does not catch locally: they reach the
// one handler guard, which shows them in the top-level error box.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// Raised by TComm when a port cannot be opened. Cause() is the line of the
// message that says why, when the system told.
class ECommsError : public Exception {
public:
    explicit ECommsError(QString message, QString cause = {}) : Exception(std::move(message)), FCause(std::move(cause)) {}
    const QString& Cause() const { return FCause; }

private:
    QString FCause;
};

// Every handler connected to a signal runs through Guarded(): an exception is
// handed to the installed handler (the application's error box) and never
// unwinds through Qt's frames.
using TExceptionHandler = std::function<void(const std::exception&)>;
void SetExceptionHandler(TExceptionHandler handler);
void HandleException(const std::exception& e);
void HandleCurrentException();  // inside a catch block; unknown exceptions too

template <class F>
void Guarded(F&& f) noexcept
{
    try {
        f();
    } catch (...) {
        HandleCurrentException();
    }
}
