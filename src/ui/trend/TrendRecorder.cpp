#include "TrendRecorder.h"

#include <QDateTime>

#include <chrono>

using scales::TReading;
using scales::TTrendTime;

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendDigits(QByteArray& out, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

}  // namespace

const QByteArray TTrendRecorder::HeaderLine = QByteArrayLiteral("time,status,weight,stable\n");

void TCsvTimeText::Append(QByteArray& out, TTrendTime t)
{
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::int64_t second = FloorDiv(ms, 1000);
    if (!FValid || second != FSecond) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        FDate = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
        const int offset = local.offsetFromUtc() / 60;
        const int magnitude = offset < 0 ? -offset : offset;
        FOffset.clear();
        FOffset.append(offset < 0 ? '-' : '+');
        AppendDigits(FOffset, magnitude / 60, 2);
        FOffset.append(':');
        AppendDigits(FOffset, magnitude % 60, 2);
        FSecond = second;
        FValid = true;
    }
    out.append(FDate);
    out.append('.');
    AppendDigits(out, int(ms - second * 1000), 3);
    out.append(FOffset);
}

TTrendRecorder::TTrendRecorder(QObject* parent) : QObject(parent)
{
    FFlushTimer.setSingleShot(true);
    connect(&FFlushTimer, &QTimer::timeout, this, [this] {
        if (!WritePending() && OnFailed)
            OnFailed(FFailure);
    });
}

TTrendRecorder::~TTrendRecorder()
{
    OnFailed = nullptr;
    Stop();
}

void TTrendRecorder::AppendLine(QByteArray& out, TCsvTimeText& time, const TReading& reading, TTrendTime received)
{
    time.Append(out, received);
    out.append(',');
    // Any byte can stand in the status position; one that would break the
    // line or the field is quoted, a NUL leaves the field empty.
    const char16_t status = reading.Status;
    if (status != 0) {
        const QByteArray letter = QString(QChar(status)).toUtf8();
        if (status > u' ' && status != u'"' && status != u',' && status != 0x7F) {
            out.append(letter);
        } else {
            out.append('"');
            out.append(status == u'"' ? QByteArray("\"\"") : letter);
            out.append('"');
        }
    }
    out.append(',');
    out.append(QByteArray::number(reading.Weight));
    out.append(reading.bStable ? ",1\n" : ",0\n");
}

QByteArray TTrendRecorder::Line(const TReading& reading, TTrendTime received)
{
    QByteArray out;
    TCsvTimeText time;
    AppendLine(out, time, reading, received);
    return out;
}

std::optional<QString> TTrendRecorder::Start(const QString& path)
{
    Stop();
    FRecords = 0;
    FPendingRecords = 0;
    FWritten = 0;
    FPending = HeaderLine;
    FFile.setFileName(path);
    FFailure.clear();
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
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
    AppendLine(FPending, FTime, reading, received);
    ++FPendingRecords;
    if (FPending.size() >= FlushSize)
        FFlushTimer.start(0);
    else if (!FFlushTimer.isActive())
        FFlushTimer.start(FlushDelayMs);
}

void TTrendRecorder::Stop()
{
    FFlushTimer.stop();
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
    const bool headerPending = FWritten == 0;
    FRecords += std::uint64_t(FPending.left(whole).count('\n')) - (headerPending && whole > 0 ? 1 : 0);
    FFile.resize(FWritten + whole);
    FFile.close();
    FPending.clear();
    FPendingRecords = 0;
    return false;
}
