// A set of reference weights, kept as a small INI file ID.ini in a folder
// the caller gives (the console's is $XDG_CONFIG_HOME/quorvane-scales/weights/):
//
//   [WEIGHTSET]
//   ID=WS-01
//   CLASS=M1                 ; OIML R 111 class: E2, F1, F2, M1 or M2
//   CERTIFICATE=JL2026-0415
//   DUE=2027-06-30           ; calibration due date, YYYY-MM-DD
//   PIECES=10000x1,5000x1,2000x2,1000x1,500x1,200x2,100x1,0.5x10
//
// PIECES lists nominal grams (R 111 values, down to 0.1 g) times count.
// Each load of a plan is made of the fewest pieces; their MPEs together may
// be at most one third of the instrument's MPE at that load (OIML R 76-1
// 3.7.1, the MPE at initial verification).
#pragma once

#include "CalibrationMessage.h"
#include "ScaleRange.h"
#include "TestPlan.h"
#include "ToleranceTable.h"
#include "WeightClass.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scales {

// Nominal milligrams times count: a set's stock, or what one load uses.
struct TWeightPiece {
    std::int64_t NominalMg = 0;
    std::int32_t Count = 0;
    bool operator==(const TWeightPiece&) const = default;
};

// "YYYY-MM-DD"; none for anything else or a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseDate(const std::string& text);
std::string DateText(std::chrono::year_month_day date);
// "20000 g x 1 + 500 g x 2 + 0.5 g x 3"
std::string PiecesText(const std::vector<TWeightPiece>& pieces);

// What the set does for one planned load.
struct TLoadWeights {
    std::int64_t Load = 0;              // grams
    bool bMade = false;                 // the set can make it
    std::vector<TWeightPiece> Pieces;   // the fewest, heaviest first
    std::int64_t MpeMicrograms = 0;     // of the pieces together
    std::int64_t LimitMicrograms = 0;   // one third of the instrument's MPE
    bool bAdmitted = false;             // made, and MpeMicrograms <= LimitMicrograms
};

class TWeightSet {
public:
    std::string Id;
    TWeightClass Class = TWeightClass::M1;
    std::string Certificate;
    std::chrono::year_month_day DueDate{};
    std::vector<TWeightPiece> Pieces;  // heaviest first, each nominal once

    // An id that is safe as a file name (as a profile's name is).
    static std::optional<TCalibrationMessage> CheckId(const std::string& id);
    // The fields' first fault: id, certificate, date, pieces.
    std::optional<TCalibrationMessage> Check() const;

    // The fewest pieces whose nominals make exactly grams; none when the
    // set cannot. 0 g takes none.
    std::optional<std::vector<TWeightPiece>> Compose(std::int64_t grams) const;
    std::int64_t MpeMicrograms(const std::vector<TWeightPiece>& pieces) const;
    TLoadWeights ForLoad(std::int64_t grams, const TScaleRange& range, TAccuracyClass c) const;

    // "past its due date" on today (the due date itself still counts).
    bool Expired(std::chrono::year_month_day today) const { return today > DueDate; }
    // Every reason this set cannot serve plan: past its due date, a load
    // it cannot make, a load whose pieces exceed a third of the MPE (with
    // by how much). Empty: the run may start.
    std::vector<TCalibrationMessage> Refusals(const TTestPlan& plan, const TScaleRange& range, TAccuracyClass c,
                                              std::chrono::year_month_day today) const;
    // Each distinct load of plan (0 left out), in the plan's order.
    std::vector<TLoadWeights> ForPlan(const TTestPlan& plan, const TScaleRange& range, TAccuracyClass c) const;

    static std::filesystem::path FileFor(const std::filesystem::path& folder, const std::string& id);
    std::string IniText() const;
    // Throws ECalibrationError naming the set and what is wrong.
    static TWeightSet FromIniText(const std::string& text, const std::string& id);
    void Save(const std::filesystem::path& folder) const;
    static TWeightSet Load(const std::filesystem::path& folder, const std::string& id);
    static std::vector<std::string> List(const std::filesystem::path& folder);

    bool operator==(const TWeightSet&) const = default;

    static constexpr std::uintmax_t MaxFileSize = 64 * 1024;
    static constexpr std::int32_t MaxCount = 1000;
};

}  // namespace scales
