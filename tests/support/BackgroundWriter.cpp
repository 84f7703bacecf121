/*
 * Writes a list of byte pieces to a descriptor on a thread of its own; the destructor joins, so
 * destroying the writer waits for the thread.
 */
#include "BackgroundWriter.h"

#include <unistd.h>

#include <cerrno>

namespace {

bool WriteWhole(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        // A short write keeps the rest for the next pass; EAGAIN, EINTR or a zero-byte write wait
        // 200 µs and retry, and any other error ends the thread.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace

TBackgroundWriter::TBackgroundWriter(int fd, QList<QByteArray> pieces, std::chrono::microseconds pause)
    : FThread([fd, pieces = std::move(pieces), pause] {
          for (const QByteArray& piece : pieces) {
              if (!WriteWhole(fd, piece))
                  return;
              if (pause.count() > 0)
                  std::this_thread::sleep_for(pause);
          }
      })
{
}

void TBackgroundWriter::Join()
{
    if (FThread.joinable())
        FThread.join();
}
