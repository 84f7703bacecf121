// Why the latest reading does not suit a calibration command: the module
// takes a calibration on a moving, overloaded or (for zero) loaded
// platform, and weighs wrong from then on. The window and scales-cli ask
// before sending on any of these.
#pragma once

#include "ReplyParser.h"

#include <cstdint>
#include <optional>

namespace scales {

enum class TReadingDoubt { None, NoReading, Overload, Unstable, Loaded, NotTestWeight };

// The translation context of the doubts' texts: the window's.
inline constexpr const char* ReadingDoubtContext = "TfrmMain";

// bFresh: the reading is new enough to stand for the platform now.
TReadingDoubt ReadingDoubt(const TReading& latest, bool bFresh);

// A zero calibration wants an empty platform: a reading further from zero
// than ZeroBandGrams is a load left on it.
inline constexpr std::int32_t ZeroBandGrams = 100;
TReadingDoubt ZeroDoubt(const TReading& latest, bool bFresh);

// A span calibration wants the test weight on: a reading outside
// SpanBandPercent of it is another load (or none).
inline constexpr int SpanBandPercent = 5;
TReadingDoubt SpanDoubt(const TReading& latest, bool bFresh, std::int64_t testWeight);

// The doubt's text id in ReadingDoubtContext; nullptr for None. Loaded and
// NotTestWeight take the reading's grams as %1 (NotTestWeight the test
// weight as %2).
const char* ReadingDoubtText(TReadingDoubt doubt);

}  // namespace scales
