// Readings on standard output in the three forms: plain ("S 1500"), the
// weight trend's CSV lines, or one JSON object per line; and a watch's summary.
#pragma once

#include "CliOptions.h"
#include "RunningStats.h"
#include "ReplyParser.h"
#include "TrendCsv.h"

#include <QByteArray>

#include <string>

class TReadingOutput {
public:
    explicit TReadingOutput(TOutputForm form);

    // The CSV header, before the first reading.
    void Begin();
    void Reading(const scales::TReading& reading, scales::TTrendTime received);
    // Plain and JSON on standard output after the readings; with CSV on
    // standard error, so that the output stays one CSV file.
    void Summary(const scales::TRunningStats& stats);

private:
    QByteArray PlainLine(const scales::TReading& reading) const;
    QByteArray JsonLine(const scales::TReading& reading, scales::TTrendTime received);

    TOutputForm FForm;
    scales::TCsvTimeText FTime;
    std::string FLine;
};
