// A writer on a thread of its own, so that a line stays busy while the
// test's thread reads the other end.
#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <thread>

class TBackgroundWriter {
public:
    // Writes each piece whole to fd, waiting while the line is full, and
    // pauses after each piece; stops early when fd fails.
    TBackgroundWriter(int fd, QList<QByteArray> pieces, std::chrono::microseconds pause = {});
    ~TBackgroundWriter() { Join(); }
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    // Waits until everything is written.
    void Join();

private:
    std::thread FThread;
};
