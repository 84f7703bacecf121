// The report of one calibration and verification, laid out as an OIML R 76-2
// test report: instrument, conditions, reference weights, the labelled
// tests, the error before rounding where it was measured, verdict, who and
// when, record id and digest, lines for the signatures. One page for the
// wizard's PDF and the records window's detail.
#pragma once

#include "CalibrationRecord.h"

#include <QCoreApplication>
#include <QString>

class TReport {
    Q_DECLARE_TR_FUNCTIONS(TReport)

public:
    // "检定报告" for a verification (the record has its rows), else "校准报告".
    static QString Title(const scales::TCalibrationRecord& record);
    // The page as HTML for QTextDocument. bChanged (a stored record that
    // failed its hash check) puts "记录已被改动" at the head and beside the
    // digest, so such a report cannot pass for a sound one.
    static QString Html(const scales::TCalibrationRecord& record, bool bChanged = false);
    // A4, page "x / y" at the foot of each. Both give the reason when the
    // file cannot be written, else nothing.
    static QString SavePdf(const scales::TCalibrationRecord& record, const QString& path, bool bChanged = false);
    static QString SaveJson(const scales::TCalibrationRecord& record, const QString& path);

    // "<serial>_<local start date and time>.pdf", fit for a path: no '/' or
    // control characters, no leading '.', not too long.
    static QString FileName(const QString& serial, qint64 startUtcMs);
};
