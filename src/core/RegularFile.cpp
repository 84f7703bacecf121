#include "RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return FFd; }

private:
    int FFd;
};

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

TFileRead ReadRegularFile(const QString& path, std::int64_t maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    TFileRead out;

    // A look first, so that a device is not even opened (opening one can
    // have effects of its own) ...
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        out.Status = IsMissing(errno) ? TFileReadStatus::Missing : TFileReadStatus::Failed;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.Status = TFileReadStatus::NotRegular;
        return out;
    }
    if (st.st_size > maxBytes) {
        out.Status = TFileReadStatus::TooLarge;
        return out;
    }

    // ... and a check of what was opened, since the name may have been
    // replaced in between: without blocking, so that a FIFO put there now
    // does not wait for a writer.
    const TFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        out.Status = IsMissing(errno) ? TFileReadStatus::Missing : TFileReadStatus::Failed;
        return out;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        out.Status = TFileReadStatus::NotRegular;
        return out;
    }

    // The size may change while reading; one byte past the bound tells.
    const std::int64_t cap = maxBytes + 1;
    QByteArray data;
    data.resize(qsizetype(std::min<std::int64_t>(std::max<std::int64_t>(st.st_size, 0) + 1, cap)));
    std::int64_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got >= cap)
                break;
            data.resize(qsizetype(std::min<std::int64_t>(got * 2 + 4096, cap)));
        }
        const ssize_t n = ::read(fd.get(), data.data() + got, std::size_t(data.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.Status = TFileReadStatus::Failed;
            return out;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        out.Status = TFileReadStatus::TooLarge;
        return out;
    }
    data.resize(qsizetype(got));
    out.Status = TFileReadStatus::Read;
    out.Data = std::move(data);
    return out;
}
