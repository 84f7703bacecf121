/*
 * Writes each reading to standard output in the form chosen at construction, and prints a watch's
 * summary. FLine is a reused buffer, cleared before each CSV or JSON line, and FTime formats the
 * received time for both forms.
 */
#include "ReadingOutput.h"

#include "CliOutput.h"
#include "CliText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QString Fixed(double value)
{
    // Three decimals: a mean of 1500.25 prints as 1500.250.
    return QString::number(value, 'f', 3);
}

}  // namespace

TReadingOutput::TReadingOutput(TOutputForm form) : FForm(form) {}

void TReadingOutput::Begin()
{
    if (FForm == TOutputForm::Csv)
        PrintOutBytes(QByteArray(scales::TrendCsvHeader.data(), qsizetype(scales::TrendCsvHeader.size())));
}

QByteArray TReadingOutput::PlainLine(const scales::TReading& reading) const
{
    std::string line;
    // The status character, a space, then the weight as an integer, as in "S 1500".
    scales::AppendStatusUtf8(line, reading.Status);
    line += ' ';
    line += std::to_string(reading.Weight);
    line += '\n';
    return QByteArray(line.data(), qsizetype(line.size()));
}

QByteArray TReadingOutput::JsonLine(const scales::TReading& reading, scales::TTrendTime received)
{
    FLine.clear();
    // The time text is built in FLine and then copied into the JSON object as Latin-1.
    FTime.Append(FLine, received);
    const QJsonObject object{
        {QStringLiteral("time"), QString::fromLatin1(FLine.data(), qsizetype(FLine.size()))},
        {QStringLiteral("status"), QString(QChar(reading.Status))},
        {QStringLiteral("weight"), reading.Weight},
        {QStringLiteral("stable"), reading.bStable},
    };
    // Compact JSON carries no line end, so one is added per object.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void TReadingOutput::Reading(const scales::TReading& reading, scales::TTrendTime received)
{
    switch (FForm) {
    case TOutputForm::Plain:
        PrintOutBytes(PlainLine(reading));
        return;
    case TOutputForm::Csv:
        FLine.clear();
        scales::AppendTrendCsvLine(FLine, FTime, reading, received);
        PrintOutBytes(QByteArray(FLine.data(), qsizetype(FLine.size())));
        return;
    case TOutputForm::Json:
        PrintOutBytes(JsonLine(reading, received));
        return;
    }
}

void TReadingOutput::Summary(const scales::TRunningStats& stats)
{
    const bool bAny = stats.Count > 0;
    if (FForm == TOutputForm::Json) {
        // With no readings, mean, deviation, min, max and peak-to-peak become null, while count
        // stays a number.
        const auto orNull = [bAny](QJsonValue v) { return bAny ? v : QJsonValue(QJsonValue::Null); };
        const QJsonObject summary{
            {QStringLiteral("count"), qint64(stats.Count)},
            {QStringLiteral("mean"), orNull(stats.Mean)},
            {QStringLiteral("stddev"), orNull(stats.StdDev())},
            {QStringLiteral("min"), orNull(stats.Min)},
            {QStringLiteral("max"), orNull(stats.Max)},
            {QStringLiteral("peak_to_peak"), orNull(qint64(stats.PeakToPeak()))},
        };
        PrintOutBytes(QJsonDocument(QJsonObject{{QStringLiteral("summary"), summary}}).toJson(QJsonDocument::Compact) +
                      '\n');
        return;
    }
    // The stream is picked once, so all summary lines go the same way.
    const auto print = FForm == TOutputForm::Csv ? PrintErr : PrintOut;
    print(TCliText::tr("count: %1").arg(stats.Count));
    // With no readings, only the count line is printed.
    if (!bAny)
        return;
    print(TCliText::tr("mean: %1").arg(Fixed(stats.Mean)));
    print(TCliText::tr("std dev: %1").arg(Fixed(stats.StdDev())));
    print(TCliText::tr("min: %1").arg(stats.Min));
    print(TCliText::tr("max: %1").arg(stats.Max));
    print(TCliText::tr("peak-to-peak: %1").arg(stats.PeakToPeak()));
}
