// OIML R 111-1 accuracy classes of weights and the maximum permissible
// error of one weight, in micrograms so that every value of the table is a
// whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scales {

enum class TWeightClass { E2, F1, F2, M1, M2 };

const char* WeightClassName(TWeightClass c);  // "E2", "F1", "F2", "M1", "M2"
std::optional<TWeightClass> WeightClassFromName(std::string_view name);

// ± MPE of one weight of nominal milligrams, in micrograms; none for a
// nominal value outside the R 111 series 1-2-5 from 100 mg to 50 kg.
std::optional<std::int64_t> WeightMpeMicrograms(TWeightClass c, std::int64_t nominalMg);

}  // namespace scales
