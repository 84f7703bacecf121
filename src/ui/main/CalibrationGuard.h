// The questions asked before a calibration command goes out: the module
// takes a calibration on a moving or overloaded platform, or with a test
// weight beyond its range, and its weighing is wrong from then on.
#pragma once

#include "ReplyParser.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <optional>

class IDialogs;
class QWidget;

class TCalibrationGuard {
    // Its texts are the window's.
    Q_DECLARE_TR_FUNCTIONS(TfrmMain)

public:
    // Why the latest reading does not suit a calibration, or empty when it
    // is a fresh stable one.
    static QString ReadingDoubt(const scales::TReading& latest, bool bFresh);
    // Asks about the reading when there is a doubt; true to go on.
    static bool ConfirmReading(IDialogs& dialogs, QWidget* parent, const scales::TReading& latest, bool bFresh);
    // Asks when the test weight is above the capacity; true to go on. No
    // capacity known: nothing to compare.
    static bool ConfirmTestWeight(IDialogs& dialogs, QWidget* parent, std::int32_t testWeight,
                                  std::optional<std::int32_t> capacity);
};
