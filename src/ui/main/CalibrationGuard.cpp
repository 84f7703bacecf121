/*
 * Turns the reading check and the test-weight check into yes/no questions that default to No, and
 * asks nothing when there is no doubt.
 */
#include "CalibrationGuard.h"

#include "Dialogs.h"
#include "ReadingDoubt.h"

QString TCalibrationGuard::ReadingDoubt(const scales::TReading& latest, bool bFresh)
{
    const char* text = scales::ReadingDoubtText(scales::ReadingDoubt(latest, bFresh));
    // A null text from the table means no doubt, and it becomes the empty string that
    // ConfirmReading tests.
    return text ? QCoreApplication::translate(scales::ReadingDoubtContext, text) : QString();
}

bool TCalibrationGuard::ConfirmReading(IDialogs& dialogs, QWidget* parent, const scales::TReading& latest,
                                       bool bFresh)
{
    const QString doubt = ReadingDoubt(latest, bFresh);
    return doubt.isEmpty() || dialogs.AskYesNoDefaultNo(parent, tr("%1，仍要校准吗？").arg(doubt));
}

bool TCalibrationGuard::ConfirmTestWeight(IDialogs& dialogs, QWidget* parent, std::int32_t testWeight,
                                          std::optional<std::int32_t> capacity)
{
    // An unknown or non-positive capacity, or a weight at or below it, goes on unasked; a weight
    // of 5000 against a capacity of 3000 asks.
    if (!capacity || *capacity <= 0 || testWeight <= *capacity)
        return true;
    return dialogs.AskYesNoDefaultNo(
        parent, tr("砝码重量 %1 大于最大秤量 %2，仍要校准吗？").arg(testWeight).arg(*capacity));
}
