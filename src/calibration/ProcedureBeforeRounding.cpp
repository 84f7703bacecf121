// TCalibrationProcedure: the error before rounding (the change-point
// method), E0 at zero before the rows and E after each, the row judged on
// the corrected error.
#include "CalibrationProcedure.h"

#include "ProcedureHelpers.h"

namespace scales {

using procedure::Message;
using procedure::UtcMs;

// A result belongs to the measurement due when it was found at its load
// from its indication: one from an earlier row or a stale dialog is not
// taken for it.
bool TCalibrationProcedure::DueAt(const std::optional<std::size_t>& row, const TChangePointResult& result) const
{
    return FDue && !Finished() && FDue->Row == row && result.LoadMg == FDue->Load * 1000 &&
           result.Indication == FDue->Indication;
}

void TCalibrationProcedure::EndDue(TCalTime now)
{
    FDue.reset();
    FRecord.EndUtcMs = UtcMs(now);
    // The pieces are still on: the next row waits for the platform to change,
    // as after any reading taken, so a row of the same load is not taken
    // with them.
    if (const auto& latest = FJudge.Latest())
        FLastTaken = latest->Weight;
    FMoved = false;
}

std::optional<TCalibrationMessage> TCalibrationProcedure::SetZeroBeforeRounding(const TChangePointResult& result,
                                                                                TCalTime now)
{
    if (!DueAt(std::nullopt, result))
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "现在不需要零点的化整前误差"));
    FRecord.ZeroBeforeRounding = result;
    EndDue(now);
    return std::nullopt;
}

std::optional<TCalibrationMessage> TCalibrationProcedure::SetBeforeRounding(std::size_t row,
                                                                            const TChangePointResult& result,
                                                                            TCalTime now)
{
    if (!DueAt(row, result) || !FRecord.ZeroBeforeRounding)
        return Message(SCALES_TR_NOOP("TCalibrationProcedure", "现在不需要第 %1 行的化整前误差"),
                       {TCalibrationMessage::Number((long long)row + 1)});
    TVerificationRow& r = FRecord.Rows[row];
    const TCorrectedError c = Correct(result, *FRecord.ZeroBeforeRounding, r.Mpe);
    r.BeforeRounding = TBeforeRounding{result.AddedMg, c.ErrorMg, c.CorrectedMg};
    r.bPass = c.bPass;
    EndDue(now);
    NextRow(now);
    return std::nullopt;
}

}  // namespace scales
