// What the trend plot draws of a span: every reading while they are sparse,
// and the lowest and the highest of each plot column once they are dense, so
// that the points drawn stay bounded by the plot's width at any line rate.
#pragma once

#include "TrendBuffer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace scales {

// The status letters told apart on the plot.
enum TStatusClass : int {
    scStable,        // "S"
    scUnstable,      // "U"
    scOverRange,     // "O"
    scInitialising,  // "I"
    scCalibrating,   // "C"
    scDebug,         // "D"
    scOther,         // any other byte
};
constexpr int StatusClassCount = 7;
TStatusClass StatusClassOf(char16_t status);

struct TPlotPoint {
    double X;  // seconds relative to the plot's present, 0 or less
    double Y;  // weight as received
};

struct TTrendPlot {
    // All statuses, in time order; a point of NaN coordinates where the
    // line was lost, which nothing joins across.
    std::vector<TPlotPoint> Line;
    std::array<std::vector<TPlotPoint>, StatusClassCount> Marks;
};

class TTrendEnvelope {
public:
    // Fills plot with the readings received in [now - span, now]. The span is
    // cut into columns buckets aligned to whole multiples of their width
    // since the epoch; each bucket keeps its lowest reading (the first of
    // equals) and its highest (the last of equals), for the line and per
    // status class. A bucket holding two readings or fewer of a class thus
    // keeps them all, in time order. The line passes a fuller bucket's two
    // from the side nearer the previous bucket's last one (low, high, high,
    // low, ...), so that between dense columns it runs along the envelope
    // instead of across it, which is what drawing costs. Buckets that no
    // later reading can enter are kept from one call to the next, so a call
    // costs about the readings received since the previous one.
    void Build(const TTrendBuffer& buffer, TTrendTime now, std::chrono::nanoseconds span, int columns,
               TTrendPlot& plot);

private:
    struct TExtremes {
        bool bAny = false;
        std::uint32_t Count = 0;
        std::int64_t LoTime = 0;
        std::int64_t HiTime = 0;
        std::int32_t Lo = 0;
        std::int32_t Hi = 0;
        void Add(std::int64_t time, std::int32_t weight);
        void Emit(std::int64_t now, bool bHighFirst, std::vector<TPlotPoint>& out) const;
    };
    struct TBucket {
        std::int64_t Index = 0;
        bool bGapBefore = false;  // a reading in it came after a lost line
        TExtremes All;
        std::array<TExtremes, StatusClassCount> Class;
    };

    // The readings in [start, end), and none after now.
    TBucket Collect(const TTrendBuffer& buffer, std::int64_t index, std::int64_t start, std::int64_t end,
                    std::int64_t now) const;
    static void Emit(const TBucket& bucket, std::int64_t now, TTrendPlot& plot);

    std::int64_t FWidth = 0;  // ns
    std::uint64_t FGeneration = 0;
    std::deque<TBucket> FDone;  // consecutive finished buckets after the span's first one
};

}  // namespace scales
