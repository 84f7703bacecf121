/*
 * Both helpers run local QEventLoops, so they work from inside a test slot.
 */
#include "EventLoop.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool IdleUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Done is checked before the deadline, so a condition met during the last Idle still
        // counts.
        Idle(10);
    }
    return true;
}
