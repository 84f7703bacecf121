// The finished record as a PDF report and as its canonical JSON.
#pragma once

#include "CalibrationRecord.h"

#include <QCoreApplication>
#include <QString>

class TWizardReport {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    // The report's HTML: module, operator, station, time, settings, the
    // calibration steps, every row, verdict, record id and SHA-256.
    static QString Html(const scales::TCalibrationRecord& record);
    // Both give the reason when the file cannot be written, else nothing.
    static QString SavePdf(const scales::TCalibrationRecord& record, const QString& path);
    static QString SaveJson(const scales::TCalibrationRecord& record, const QString& path);

    static QString Translate(const scales::TCalibrationMessage& message);
    static QString Grams(std::int64_t milligrams);
    static QString Utc(std::int64_t ms);
};
