// A decoded weight record as the link reports it to its listeners.
#pragma once

#include <cstdint>

namespace scales {

struct TReading {
    char16_t Status = 0;
    std::int32_t Weight = 0;
    bool bStable = false;
};

}  // namespace scales
