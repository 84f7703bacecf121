/*
 * Builds and edits the ordered rows of loads for a verification. Default derives the loads from
 * the range's partial ranges and the class's MPE steps, while FromLoads takes the operator's list;
 * both finish with AddOptional, which appends the repeatability and eccentricity rows. Both
 * builders and every edit test loads with CheckLoad against 0 to the range's limit. A refusal is
 * thrown by the builders and returned by the edits as a TCalibrationMessage. SetLoadText goes
 * through ParseLoad. WeighingLoads and CheckReachesMax read only the weighing rows.
 */
#include "TestPlan.h"

#include "IntegerText.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace scales {

namespace {

constexpr const char* Context = "TTestPlan";

TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage(Context, source, std::move(args));
}

}  // namespace

const char* RowKindName(TRowKind kind)
{
    switch (kind) {
    case TRowKind::Up: return "up";
    case TRowKind::Down: return "down";
    case TRowKind::ZeroReturn: return "zero_return";
    case TRowKind::Repeat: return "repeat";
    case TRowKind::Corner: return "corner";
    }
    // This is reached only for a value that is none of the enumerators.
    return "";
}

TTestPlan TTestPlan::Default(const TScaleRange& range, TAccuracyClass c, bool bRepeatability, bool bEccentricity)
{
    const std::int64_t max = range.Max();
    // Min, Max/2 and Max are always candidates. The loop adds the step loads and the end of each
    // partial range, and the list is then filtered, sorted and made unique.
    std::vector<std::int64_t> points{TToleranceTable::MinLoad(range, c), max / 2, max};
    std::int64_t lower = 0;
    for (const TInterval& i : range.Intervals()) {
        // Where the MPE widens inside this partial range, and where the
        // range ends and the next e takes over.
        for (std::int64_t n : {TToleranceTable::FirstStep(c), TToleranceTable::SecondStep(c)}) {
            const std::int64_t m = n * i.E;
            // A step load counts only inside this partial range. For class III with one range of e
            // = 1 g up to 3000 g, 500 and 2000 both qualify, so the points become 20, 500, 1500,
            // 2000, 3000.
            if (m > lower && m <= i.Max)
                points.push_back(m);
        }
        points.push_back(i.Max);
        lower = i.Max;
    }
    // This drops non-positive loads and any past Max, such as a MinLoad above a small Max. The
    // sort and unique then keep a load that occurs twice, such as a range end equal to Max, only
    // once.
    std::erase_if(points, [&](std::int64_t m) { return m <= 0 || m > max; });
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    TTestPlan plan;
    plan.FRows.push_back({TRowKind::Up, 0});
    for (std::int64_t m : points)
        plan.FRows.push_back({TRowKind::Up, m});
    // The descent starts one below the heaviest point, so Max appears once. With the points above,
    // the down rows are 2000, 1500, 500, 20.
    for (auto it = points.rbegin() + 1; it < points.rend(); ++it)
        plan.FRows.push_back({TRowKind::Down, *it});
    plan.FRows.push_back({TRowKind::ZeroReturn, 0});
    plan.AddOptional(range, bRepeatability, bEccentricity);
    return plan;
}

TTestPlan TTestPlan::FromLoads(const TScaleRange& range, const std::vector<std::int64_t>& loads, bool bRepeatability,
                               bool bEccentricity)
{
    TTestPlan plan;
    // This is the first maximum. With no loads it is end() and the loop does not run.
    const auto heaviest = std::max_element(loads.begin(), loads.end());
    for (auto it = loads.begin(); it != loads.end(); ++it) {
        if (auto refused = CheckLoad(range, *it))
            throw ECalibrationError(*refused);
        // Rows up to and including the first heaviest are Up, and later ones are Down. Loads 0,
        // 500, 1000, 500, 0 give up, up, up, down, zero_return.
        TRowKind kind = it <= heaviest ? TRowKind::Up : TRowKind::Down;
        // Only a 0 that is the last load and comes after the peak becomes ZeroReturn; an earlier 0
        // after the peak stays Down.
        if (*it == 0 && it + 1 == loads.end() && it > heaviest)
            kind = TRowKind::ZeroReturn;
        plan.FRows.push_back({kind, *it});
    }
    plan.AddOptional(range, bRepeatability, bEccentricity);
    return plan;
}

void TTestPlan::AddOptional(const TScaleRange& range, bool bRepeatability, bool bEccentricity)
{
    if (bRepeatability)
        for (int i = 0; i < RepeatCount; ++i)
            FRows.push_back({TRowKind::Repeat, range.Max() / 2});
    if (bEccentricity)
        for (const TPlanRow& row : EccentricityRows(range.Max() / 3))
            FRows.push_back(row);
}

std::vector<TPlanRow> TTestPlan::EccentricityRows(std::int64_t load)
{
    std::vector<TPlanRow> rows;
    // position runs from 0 to CornerCount inclusive, so there are EccentricityCount rows: the
    // centre, then corners 1 to 4.
    for (int position = 0; position <= CornerCount; ++position)
        rows.push_back({TRowKind::Corner, load, position});
    return rows;
}

std::optional<TCalibrationMessage> TTestPlan::CheckLoad(const TScaleRange& range, std::int64_t grams)
{
    // The message shows both the refused load and the range's limit.
    if (grams < 0 || grams > range.Limit())
        return Message(SCALES_TR_NOOP("TTestPlan", "砝码 %1 g 不在 0 到 %2 g（最大秤量加 9 个分度值）之间"),
                       {TCalibrationMessage::Number(grams), TCalibrationMessage::Number(range.Limit())});
    return std::nullopt;
}

std::int64_t TTestPlan::ParseLoad(const TScaleRange& range, const std::string& text)
{
    // ParseIntegerTrimmed yields an int32, so text it cannot read falls through to the checks
    // below.
    if (const std::optional<std::int32_t> grams = ParseIntegerTrimmed(text)) {
        if (auto refused = CheckLoad(range, *grams))
            throw ECalibrationError(*refused);
        return *grams;
    }
    // Digits past what the rule reads are a load out of range, not a typo.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // For empty or all-blank text, first is npos and digits stays empty, so the not-whole-grams
    // message follows.
    const std::string digits = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch); }))
        throw ECalibrationError(*CheckLoad(range, std::numeric_limits<std::int64_t>::max()));
    throw ECalibrationError(Message(SCALES_TR_NOOP("TTestPlan", "“%1”不是整克数"), {TCalibrationMessage::Plain(text)}));
}

std::optional<TCalibrationMessage> TTestPlan::SetLoad(const TScaleRange& range, std::size_t row, std::int64_t grams)
{
    if (row >= FRows.size())
        return Message(SCALES_TR_NOOP("TTestPlan", "没有第 %1 行"), {TCalibrationMessage::Number((long long)row + 1)});
    if (auto refused = CheckLoad(range, grams))
        return refused;
    FRows[row].Load = grams;
    return std::nullopt;
}

std::optional<TCalibrationMessage> TTestPlan::SetLoadText(const TScaleRange& range, std::size_t row,
                                                          const std::string& text)
{
    try {
        // Catching here turns ParseLoad's exception into the returned reason, so the edit only
        // reports and, on failure, leaves FRows unchanged.
        return SetLoad(range, row, ParseLoad(range, text));
    } catch (const ECalibrationError& e) {
        return e.Message();
    }
}

std::optional<TCalibrationMessage> TTestPlan::Insert(const TScaleRange& range, std::size_t at, const TPlanRow& row)
{
    if (auto refused = CheckLoad(range, row.Load))
        return refused;
    // An index past the end clamps to appending the row.
    FRows.insert(FRows.begin() + std::ptrdiff_t(std::min(at, FRows.size())), row);
    return std::nullopt;
}

void TTestPlan::Remove(std::size_t row)
{
    // An index out of range is ignored.
    if (row < FRows.size())
        FRows.erase(FRows.begin() + std::ptrdiff_t(row));
}

std::optional<TCalibrationMessage> TTestPlan::Check(const TScaleRange& range) const
{
    for (const TPlanRow& row : FRows)
        if (auto refused = CheckLoad(range, row.Load))
            return refused;
    return std::nullopt;
}

std::optional<TCalibrationMessage> TTestPlan::CheckReachesMax(const TScaleRange& range) const
{
    std::int64_t heaviest = 0;
    // Only Up and Down rows count; zero-return, repeat and corner rows do not reach Max.
    for (const TPlanRow& row : FRows)
        if (row.Kind == TRowKind::Up || row.Kind == TRowKind::Down)
            heaviest = std::max(heaviest, row.Load);
    // An empty plan leaves heaviest at 0 and passes only when Max is 0 or less.
    if (heaviest >= range.Max())
        return std::nullopt;
    return Message(SCALES_TR_NOOP("TTestPlan", "检定计划的称量测试最重只到 %1 g，应到最大秤量 %2 g（OIML R 76-1：从零到最大秤量）"),
                   {TCalibrationMessage::Number(heaviest), TCalibrationMessage::Number(range.Max())});
}

std::vector<std::int64_t> TTestPlan::WeighingLoads() const
{
    std::vector<std::int64_t> loads;
    for (const TPlanRow& row : FRows)
        if (row.Kind == TRowKind::Up || row.Kind == TRowKind::Down || row.Kind == TRowKind::ZeroReturn)
            loads.push_back(row.Load);
    return loads;
}

bool TTestPlan::HasRepeatability() const
{
    return std::any_of(FRows.begin(), FRows.end(), [](const TPlanRow& r) { return r.Kind == TRowKind::Repeat; });
}

bool TTestPlan::HasEccentricity() const
{
    return std::any_of(FRows.begin(), FRows.end(), [](const TPlanRow& r) { return r.Kind == TRowKind::Corner; });
}

}  // namespace scales
