/*
 * Looks up the maximum permissible error of one weight by class and nominal value in a fixed
 * table, and maps classes to and from their names. Rows are keyed by nominal milligrams. Each
 * row's micrograms are indexed by the class's enumerator value, so the column order must follow
 * TWeightClass.
 */
#include "WeightClass.h"

#include <array>

namespace scales {

namespace {

struct TMpeRow {
    std::int64_t NominalMg;
    // WeightMpeMicrograms indexes this array with std::size_t(c), so the columns must stay in
    // enumerator order.
    std::array<std::int64_t, 5> Micrograms;  // E2, F1, F2, M1, M2
};

// OIML R 111-1, table 1, 50 kg to 1 g; 500 mg to 100 mg are there for the
// 0.1 e pieces of the change-point method on instruments of e = 1, 2, 5 g.
constexpr TMpeRow Table[] = {
    {50'000'000, {75'000, 250'000, 750'000, 2'500'000, 8'000'000}},
    {20'000'000, {30'000, 100'000, 300'000, 1'000'000, 3'000'000}},
    {10'000'000, {16'000, 50'000, 160'000, 500'000, 1'600'000}},
    {5'000'000, {8'000, 25'000, 80'000, 250'000, 800'000}},
    {2'000'000, {3'000, 10'000, 30'000, 100'000, 300'000}},
    {1'000'000, {1'600, 5'000, 16'000, 50'000, 160'000}},
    {500'000, {800, 2'500, 8'000, 25'000, 80'000}},
    {200'000, {300, 1'000, 3'000, 10'000, 30'000}},
    {100'000, {160, 500, 1'600, 5'000, 16'000}},
    {50'000, {100, 300, 1'000, 3'000, 10'000}},
    {20'000, {80, 250, 800, 2'500, 8'000}},
    {10'000, {60, 200, 600, 2'000, 6'000}},
    {5'000, {50, 160, 500, 1'600, 5'000}},
    {2'000, {40, 120, 400, 1'200, 4'000}},
    {1'000, {30, 100, 300, 1'000, 3'000}},
    {500, {25, 80, 250, 800, 2'500}},
    {200, {20, 60, 200, 600, 2'000}},
    {100, {16, 50, 160, 500, 1'600}},
};

// This is the order WeightClassFromName tries; the name must match exactly, including case.
constexpr TWeightClass Classes[] = {TWeightClass::E2, TWeightClass::F1, TWeightClass::F2, TWeightClass::M1,
                                    TWeightClass::M2};

}  // namespace

const char* WeightClassName(TWeightClass c)
{
    switch (c) {
    case TWeightClass::E2: return "E2";
    case TWeightClass::F1: return "F1";
    case TWeightClass::F2: return "F2";
    case TWeightClass::M1: return "M1";
    case TWeightClass::M2: return "M2";
    }
    return "";
}

std::optional<TWeightClass> WeightClassFromName(std::string_view name)
{
    // An unknown or differently cased name such as "e2" gives nothing.
    for (TWeightClass c : Classes)
        if (name == WeightClassName(c))
            return c;
    return std::nullopt;
}

std::optional<std::int64_t> WeightMpeMicrograms(TWeightClass c, std::int64_t nominalMg)
{
    // Only an exact nominal matches: 1000 mg in F1 gives 100 µg, while 300 mg finds no row and
    // gives nothing.
    for (const TMpeRow& row : Table)
        if (row.NominalMg == nominalMg)
            return row.Micrograms[std::size_t(c)];
    return std::nullopt;
}

}  // namespace scales
