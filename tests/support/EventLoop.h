// Letting the program's event loop run from a test.
#pragma once

#include <functional>

// Runs the real event loop for ms: it blocks between events, so idle-time
// updates (aboutToBlock) happen, each arriving byte wakes it, and nothing
// spins. QTest::qWait and QTRY_ poll instead, and would skip the updates or
// batch the reads themselves.
void Idle(int ms);

// Runs the event loop until done() holds or timeoutMs passed; returns done().
bool IdleUntil(const std::function<bool()>& done, int timeoutMs = 5000);
