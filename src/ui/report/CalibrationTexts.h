// The calibration's words as the operator reads them, in one place for the
// wizard, the report and the records window: verdicts, classes, kinds of
// verification, row kinds and positions, step and command names, grams,
// and the calibration layer's messages translated.
#pragma once

#include "CalibrationRecord.h"

#include <QCoreApplication>
#include <QString>

class TCalibrationTexts {
    Q_DECLARE_TR_FUNCTIONS(TCalibrationTexts)

public:
    static QString Translate(const scales::TCalibrationMessage& message);
    static QString Verdict(scales::TVerdict verdict);   // "合格", "不合格", "未完成"
    static QString Pass(bool bPass);                    // "合格", "不合格"
    static QString Class(scales::TAccuracyClass c);     // "III", "IIII"
    static QString Kind(scales::TVerificationKind kind);
    static QString RowKind(scales::TRowKind kind);
    // Where a load stood: "中心" for 0, "第 n 角" for a corner.
    static QString Position(int corner);
    static QString ZeroStep();
    static QString SpanStep();
    static QString Command(scales::TCalibrationCommand command);
    static QString Ack(scales::TAckResult result);      // "OK", "ER", "无应答"
    // "2.5 g" from milligrams; Grams() without the unit.
    static QString Grams(std::int64_t milligrams);
    static QString GramsUnit(std::int64_t milligrams);
    static QString Pieces(const std::vector<scales::TWeightPiece>& pieces);
    // "21.5 °C" from tenths of a degree.
    static QString Celsius(std::int32_t deciCelsius);
};
