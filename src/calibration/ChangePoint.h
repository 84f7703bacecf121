// OIML R 76-1's change-point method for the error before rounding: at a
// load L showing I, pieces of 0.1 e are added one at a time until the
// indication steps to I + e; with the added load ΔL the indication before
// rounding was P = I + ½ e − ΔL and the error E = P − L. The same at zero
// gives E0, which corrects every row: Ec = E − E0.
//
// A page drives it: after the row's reading, Start(); then for each piece
// the operator puts on and confirms, PieceAdded(), and the next stable
// reading into Reading(), until Done() or Failed().
#pragma once

#include "CalibrationMessage.h"
#include "ToleranceTable.h"

#include <cstdint>
#include <optional>

namespace scales {

// What the method found at one load, in milligrams.
struct TChangePointResult {
    std::int64_t LoadMg = 0;
    std::int32_t Indication = 0;  // I, grams
    std::int64_t AddedMg = 0;     // ΔL
    std::int64_t ErrorMg = 0;     // E = I + ½ e − ΔL − L
    bool operator==(const TChangePointResult&) const = default;
};

class TChangePoint {
public:
    enum class TState {
        AddPiece,     // waiting for the operator to put the next 0.1 e piece on
        WaitReading,  // a piece is on: waiting for the stable reading
        Done,         // the indication stepped to I + e
        Failed,       // it stepped by other than e, fell, or ten pieces did not move it
    };

    // e grams of the partial range, the load L in grams and its stable
    // indication I. The pieces weigh e / 10 (0.1 g for e = 1 g).
    TChangePoint(std::int32_t e, std::int64_t load, std::int32_t indication);

    TState State() const { return FState; }
    bool Done() const { return FState == TState::Done; }
    bool Failed() const { return FState == TState::Failed; }
    int Pieces() const { return FPieces; }
    std::int64_t PieceMg() const { return std::int64_t(FE) * 100; }

    // The operator confirmed one more piece (Enter). Ignored unless AddPiece.
    void PieceAdded();
    // A stable reading after PieceAdded(). Ignored unless WaitReading.
    void Reading(std::int32_t indication);

    // The instruction for the operator now, or the reason it failed.
    TCalibrationMessage Instruction() const;
    // Set once Done().
    std::optional<TChangePointResult> Result() const;

    static constexpr int MaxPieces = 10;

private:
    std::int32_t FE;
    std::int64_t FLoad;
    std::int32_t FIndication;
    int FPieces = 0;
    TState FState = TState::AddPiece;
    std::int32_t FLastReading;
};

// Ec = E − E0, and its verdict against the row's MPE.
struct TCorrectedError {
    std::int64_t ErrorMg = 0;      // E
    std::int64_t CorrectedMg = 0;  // Ec
    bool bPass = false;
    bool operator==(const TCorrectedError&) const = default;
};
TCorrectedError Correct(const TChangePointResult& row, const TChangePointResult& zero, const TMpe& mpe);

}  // namespace scales
