// Checking what a call throws, inside Qt Test's QCOMPARE.
#pragma once

#include <QString>

#include <utility>

// The message of the E that call throws; "<no exception>" when it returns.
// Exceptions of other types pass on and fail the test.
//   QCOMPARE(ThrownMessage<ECommsError>([&] { comm.StartComm(); }), MsgOpenFailed);
template <class E, class F>
QString ThrownMessage(F&& call)
{
    try {
        std::forward<F>(call)();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
