// The CSV recording of the readings. It is fed on the GUI thread for every
// reading, whether or not the trend window is shown.
//
// File: the lines of TrendCsv.h, a header line and one line per reading.
#pragma once

#include "TrendBuffer.h"
#include "TrendCsv.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TTrendRecorder : public QObject {
    Q_OBJECT
public:
    // A reading reaches the file at most this long after it arrived.
    static constexpr int FlushDelayMs = 500;
    // Or once this much waits, should the event loop be slow to come back.
    static constexpr qsizetype FlushSize = 64 * 1024;

    static const QByteArray HeaderLine;  // "time,status,weight,stable\n"

    explicit TTrendRecorder(QObject* parent = nullptr);
    ~TTrendRecorder() override;  // a recording still running is written out and closed

    // Creates or empties the file and writes the header line; the reason
    // (the system's words) when that fails, and nothing is recording.
    std::optional<QString> Start(const QString& path);
    void Append(const scales::TReading& reading, scales::TTrendTime received);
    // Writes out what is pending and closes the file.
    void Stop();

    bool IsRecording() const { return FFile.isOpen(); }
    QString Path() const { return FFile.fileName(); }
    // Readings in the file of the running or the last recording (after a
    // failed write, those that reached the file).
    std::uint64_t Records() const { return FRecords; }
    // Why the last recording stopped on its own; empty when it did not.
    QString Failure() const { return FFailure; }

    // A write failed: the recording has stopped, and the file keeps the
    // header and the whole lines that reached it. Called from the event loop,
    // never from inside Append.
    std::function<void(const QString& reason)> OnFailed;

    static QByteArray Line(const scales::TReading& reading, scales::TTrendTime received);

private:
    bool WritePending();  // false when the write failed and the recording stopped

    QFile FFile;
    QByteArray FPending;
    qint64 FWritten = 0;           // bytes in the file
    std::uint64_t FRecords = 0;
    std::uint64_t FPendingRecords = 0;
    scales::TCsvTimeText FTime;
    std::string FLine;  // the line under way, kept for its buffer
    QString FFailure;
    QTimer FFlushTimer;
};
