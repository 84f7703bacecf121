/*
 * Records readings to a CSV file through a byte buffer. Start empties the file and writes the
 * header out at once. Append formats each reading into the buffer and arms a single-shot timer.
 * The timer, Stop and the destructor write the buffer out, and WritePending alone touches the
 * file. On a short write it cuts the file back to its last whole line, closes it and keeps the
 * reason, so IsRecording turns false; such failures reach OnFailed from the timer or Stop, never
 * from Append.
 */
#include "TrendRecorder.h"

using scales::TReading;
using scales::TTrendTime;

const QByteArray TTrendRecorder::HeaderLine =
    QByteArray(scales::TrendCsvHeader.data(), qsizetype(scales::TrendCsvHeader.size()));

TTrendRecorder::TTrendRecorder(QObject* parent) : QObject(parent)
{
    FFlushTimer.setSingleShot(true);
    // OnFailed is called only when this write failed; FFailure then holds the reason WritePending
    // stored.
    connect(&FFlushTimer, &QTimer::timeout, this, [this] {
        if (!WritePending() && OnFailed)
            OnFailed(FFailure);
    });
}

TTrendRecorder::~TTrendRecorder()
{
    // Cleared first, so the last write made by Stop during destruction calls no handler even if it
    // fails.
    OnFailed = nullptr;
    Stop();
}

QByteArray TTrendRecorder::Line(const TReading& reading, TTrendTime received)
{
    std::string line;
    scales::TCsvTimeText time;
    scales::AppendTrendCsvLine(line, time, reading, received);
    return QByteArray(line.data(), qsizetype(line.size()));
}

std::optional<QString> TTrendRecorder::Start(const QString& path)
{
    // Stop ends any recording still running; the counters then start from zero, and the header is
    // seeded as pending with FPendingRecords at 0, so its bytes count in FWritten but not as a
    // record.
    Stop();
    FRecords = 0;
    FPendingRecords = 0;
    FWritten = 0;
    FPending = HeaderLine;
    FFile.setFileName(path);
    FFailure.clear();
    // Unbuffered bypasses QFile's own buffer, so each write in WritePending reaches the system and
    // its result shows a failure at once.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // The file stays closed, so Append ignores readings until a later Start succeeds.
        FPending.clear();
        FFailure = FFile.errorString();
        return FFailure;
    }
    // The header goes out at once, so a file that takes nothing fails here.
    if (!WritePending())
        return FFailure;
    return std::nullopt;
}

void TTrendRecorder::Append(const TReading& reading, TTrendTime received)
{
    if (!FFile.isOpen())
        return;
    // FLine and FTime are members so that each reading reuses their storage.
    FLine.clear();
    scales::AppendTrendCsvLine(FLine, FTime, reading, received);
    FPending.append(FLine.data(), qsizetype(FLine.size()));
    ++FPendingRecords;
    // A zero interval fires at the next return to the event loop; otherwise the first pending
    // reading starts the 500 ms wait, which later readings do not restart.
    if (FPending.size() >= FlushSize)
        FFlushTimer.start(0);
    else if (!FFlushTimer.isActive())
        FFlushTimer.start(FlushDelayMs);
}

void TTrendRecorder::Stop()
{
    FFlushTimer.stop();
    // Nothing to write when no recording was started or a failed write already closed the file.
    if (!FFile.isOpen())
        return;
    if (!WritePending()) {
        if (OnFailed)
            OnFailed(FFailure);
        return;
    }
    FFile.close();
}

bool TTrendRecorder::WritePending()
{
    qsizetype done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a zero
    // or negative result ends it as a failure.
    while (done < FPending.size()) {
        const qint64 n = FFile.write(FPending.constData() + done, FPending.size() - done);
        if (n <= 0)
            break;
        done += qsizetype(n);
    }
    if (done == FPending.size()) {
        FWritten += done;
        FRecords += FPendingRecords;
        FPending.clear();
        FPendingRecords = 0;
        return true;
    }
    // Keep the whole lines that reached the file; a torn last one goes.
    const qsizetype whole = done > 0 ? FPending.lastIndexOf('\n', done - 1) + 1 : 0;
    FFailure = FFile.errorString();
    // While the header has not reached the file, the first whole line counted is the header's, so
    // one is taken off the record count.
    const bool headerPending = FWritten == 0;
    FRecords += std::uint64_t(FPending.left(whole).count('\n')) - (headerPending && whole > 0 ? 1 : 0);
    FFile.resize(FWritten + whole);
    FFile.close();
    FPending.clear();
    FPendingRecords = 0;
    return false;
}
