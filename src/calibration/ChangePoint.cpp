/*
 * Runs the change-point measurement at one load as a small state machine. The constructor stores
 * e, the load and its indication, and the run starts in AddPiece. PieceAdded counts a piece and
 * waits for a reading. Reading moves to Done when the indication rises by exactly e, back to
 * AddPiece when it is unchanged, and to Failed otherwise. Instruction turns the state into the
 * operator's message, Result turns a finished run into milligram figures, and Correct subtracts
 * the zero-load error and judges the result against the MPE.
 */
#include "ChangePoint.h"

namespace scales {

namespace {

constexpr const char* Context = "TChangePoint";

// Tags every message with this class's context; the %1, %2 placeholders take args in order.
TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

}  // namespace

TChangePoint::TChangePoint(std::int32_t e, std::int64_t load, std::int32_t indication)
    : FE(e), FLoad(load), FIndication(indication), FLastReading(indication)
{
}

void TChangePoint::PieceAdded()
{
    // Counting only in AddPiece means a second Enter before the reading arrives cannot count a
    // piece that was never weighed.
    if (FState != TState::AddPiece)
        return;
    ++FPieces;
    FState = TState::WaitReading;
}

void TChangePoint::Reading(std::int32_t indication)
{
    if (FState != TState::WaitReading)
        return;
    FLastReading = indication;
    // Unchanged means another piece is needed, unless MaxPieces pieces (10 × 0.1 e, a whole e) are
    // already on and the step should have come.
    if (indication == FIndication)
        FState = FPieces >= MaxPieces ? TState::Failed : TState::AddPiece;
    else if (std::int64_t(indication) == std::int64_t(FIndication) + FE)
        FState = TState::Done;
    else
        FState = TState::Failed;
}

TCalibrationMessage TChangePoint::Instruction() const
{
    const TCalibrationMessage piece = TCalibrationMessage::Plain(GramsText(PieceMg()));
    switch (FState) {
    case TState::AddPiece:
        return Message(SCALES_TR_NOOP("TChangePoint", "加上一块 %1 g 的小砝码，然后按 Enter（已加 %2 块）"),
                       {piece, TCalibrationMessage::Number(FPieces)});
    case TState::WaitReading:
        return Message(SCALES_TR_NOOP("TChangePoint", "等待稳定读数"));
    case TState::Done:
        return Message(SCALES_TR_NOOP("TChangePoint", "示值已变为 %1 g：加了 %2 g"),
                       {TCalibrationMessage::Number(FLastReading), TCalibrationMessage::Plain(GramsText(FPieces * PieceMg()))});
    case TState::Failed:
        // An unchanged last reading means the pieces ran out; any other reading means the
        // indication stepped wrongly.
        if (FLastReading == FIndication)
            return Message(SCALES_TR_NOOP("TChangePoint", "加了 %1 块 %2 g 示值仍为 %3 g：请检查小砝码"),
                           {TCalibrationMessage::Number(FPieces), piece, TCalibrationMessage::Number(FIndication)});
        return Message(SCALES_TR_NOOP("TChangePoint", "示值从 %1 g 变为 %2 g，应为 %3 g：请重做这一点"),
                       {TCalibrationMessage::Number(FIndication), TCalibrationMessage::Number(FLastReading),
                        TCalibrationMessage::Number(std::int64_t(FIndication) + FE)});
    }
    return {};
}

std::optional<TChangePointResult> TChangePoint::Result() const
{
    if (FState != TState::Done)
        return std::nullopt;
    TChangePointResult r;
    r.LoadMg = FLoad * 1000;
    r.Indication = FIndication;
    r.AddedMg = FPieces * PieceMg();
    // Example with e = 1 g, L = 100 g, I = 100 and 3 pieces: 100000 + 500 − 300 − 100000 = 200 mg.
    r.ErrorMg = std::int64_t(FIndication) * 1000 + std::int64_t(FE) * 500 - r.AddedMg - r.LoadMg;
    return r;
}

TCorrectedError Correct(const TChangePointResult& row, const TChangePointResult& zero, const TMpe& mpe)
{
    TCorrectedError c;
    c.ErrorMg = row.ErrorMg;
    // Example: E = 200 mg and E0 = −100 mg give Ec = 300 mg, which passes only if the MPE is at
    // least 300 mg. A magnitude equal to the MPE passes.
    c.CorrectedMg = row.ErrorMg - zero.ErrorMg;
    const std::int64_t magnitude = c.CorrectedMg < 0 ? -c.CorrectedMg : c.CorrectedMg;
    c.bPass = magnitude <= mpe.Milligrams();
    return c;
}

}  // namespace scales
