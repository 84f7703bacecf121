#include "Exceptions.h"

#include <QtGlobal>

#include <utility>

namespace {

TExceptionHandler& InstalledHandler()
{
    static TExceptionHandler handler;
    return handler;
}

}  // namespace

void SetExceptionHandler(TExceptionHandler handler)
{
    InstalledHandler() = std::move(handler);
}

void HandleException(const std::exception& e)
{
    // The handler shows a box; if that fails in turn there is nobody left to
    // tell, so the failure is only logged rather than unwound into Qt.
    try {
        if (const auto& handler = InstalledHandler()) {
            handler(e);
            return;
        }
    } catch (const std::exception& inner) {
        qCritical("exception handler failed: %s", inner.what());
    } catch (...) {
        qCritical("exception handler failed");
    }
    qCritical("%s", e.what());
}

void HandleCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception(QStringLiteral("Unknown exception")));
    }
}
