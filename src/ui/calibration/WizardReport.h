// The finished record as a PDF report and as its canonical JSON.
#pragma once

#include "CalibrationRecord.h"

#include <QCoreApplication>
#include <QString>

class TWizardReport {
    Q_DECLARE_TR_FUNCTIONS(TfrmWizard)

public:
    // The report's HTML: module, operator, station, time, settings, the
    // calibration steps, every row, verdict, record id and SHA-256. bChanged
    // (a stored record that failed its hash check) puts "记录已被改动" at the
    // head and beside the digest, so such a report cannot pass for a sound one.
    static QString Html(const scales::TCalibrationRecord& record, bool bChanged = false);
    // Both give the reason when the file cannot be written, else nothing.
    static QString SavePdf(const scales::TCalibrationRecord& record, const QString& path, bool bChanged = false);
    static QString SaveJson(const scales::TCalibrationRecord& record, const QString& path);

    static QString Translate(const scales::TCalibrationMessage& message);
    static QString Grams(std::int64_t milligrams);
    static QString Utc(std::int64_t ms);
};
