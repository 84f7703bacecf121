// What the procedure's units share: its messages in its own translation
// context, and times as the record keeps them. Not for use outside them.
#pragma once

#include "CalibrationMessage.h"
#include "CalibrationProcedure.h"

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace scales::procedure {

inline TCalibrationMessage Message(const char* source, std::vector<TCalibrationMessage> args = {})
{
    return TCalibrationMessage("TCalibrationProcedure", source, std::move(args));
}

inline std::int64_t UtcMs(TCalTime t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace scales::procedure
