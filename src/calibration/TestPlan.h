// The loads of a verification: the weighing test up and down again, the
// return to zero, and optionally repeatability and eccentricity. The
// default plan follows from the range and the class; the operator edits the
// loads to the weights at hand.
#pragma once

#include "CalibrationMessage.h"
#include "ScaleRange.h"
#include "ToleranceTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scales {

enum class TRowKind {
    Up,          // weighing test, increasing loads
    Down,        // weighing test, decreasing loads
    ZeroReturn,  // the platform emptied after the weighing test: a row of it at load 0
    Repeat,      // the same load again: the readings' spread within the MPE
    Corner,      // eccentricity: the load at the centre or at one corner, within the MPE
};

const char* RowKindName(TRowKind kind);  // "up", "down", "zero_return", "repeat", "corner"

struct TPlanRow {
    TRowKind Kind = TRowKind::Up;
    std::int64_t Load = 0;  // grams
    int Corner = 0;         // an eccentricity row's position: 0 the centre, 1 to 4 a corner; else 0
    bool operator==(const TPlanRow&) const = default;
};

class TTestPlan {
public:
    static constexpr int RepeatCount = 3;
    static constexpr int CornerCount = 4;
    // The centre, then each corner.
    static constexpr int EccentricityCount = CornerCount + 1;

    TTestPlan() = default;

    // 0, Min, the loads where the MPE widens (per partial range, and the
    // end of a partial range) below Max, Max/2 and Max, increasing and then
    // decreasing back to Min, then the return to zero; with bRepeatability
    // three times Max/2, with bEccentricity Max/3 at the centre and then at
    // each corner.
    static TTestPlan Default(const TScaleRange& range, TAccuracyClass c, bool bRepeatability = false,
                             bool bEccentricity = false);
    // A weighing test of the operator's loads, in their order: rows up to
    // the first heaviest are "up", then "down", and a last 0 after them the
    // return to zero. Throws ECalibrationError for a load out of range.
    static TTestPlan FromLoads(const TScaleRange& range, const std::vector<std::int64_t>& loads,
                               bool bRepeatability = false, bool bEccentricity = false);

    // The eccentricity test at load, as OIML R 76-2 takes it: the centre
    // first, then corners 1 to 4.
    static std::vector<TPlanRow> EccentricityRows(std::int64_t load);

    // A load the range allows: whole grams, 0 to Max + 9 e.
    static std::optional<TCalibrationMessage> CheckLoad(const TScaleRange& range, std::int64_t grams);
    // The text of a table cell by the operator's number rule (IntegerText.h),
    // blanks around allowed.
    // Throws ECalibrationError with the reason.
    static std::int64_t ParseLoad(const TScaleRange& range, const std::string& text);

    const std::vector<TPlanRow>& Rows() const { return FRows; }
    std::size_t Size() const { return FRows.size(); }
    bool Empty() const { return FRows.empty(); }

    // The operator's edits; each gives the reason when refused and then
    // changes nothing.
    std::optional<TCalibrationMessage> SetLoad(const TScaleRange& range, std::size_t row, std::int64_t grams);
    std::optional<TCalibrationMessage> SetLoadText(const TScaleRange& range, std::size_t row, const std::string& text);
    std::optional<TCalibrationMessage> Insert(const TScaleRange& range, std::size_t at, const TPlanRow& row);
    void Remove(std::size_t row);

    // Every load still allowed by range (after a change of the settings).
    std::optional<TCalibrationMessage> Check(const TScaleRange& range) const;
    // OIML R 76-1's weighing test goes from zero up to Max: the heaviest
    // "up" or "down" load must be Max at least.
    std::optional<TCalibrationMessage> CheckReachesMax(const TScaleRange& range) const;

    // The weighing test's loads, as a profile keeps them.
    std::vector<std::int64_t> WeighingLoads() const;
    bool HasRepeatability() const;
    bool HasEccentricity() const;

    bool operator==(const TTestPlan&) const = default;

private:
    void AddOptional(const TScaleRange& range, bool bRepeatability, bool bEccentricity);

    std::vector<TPlanRow> FRows;
};

}  // namespace scales
