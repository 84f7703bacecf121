/*
 * Turns a span of the buffer's readings into plot points: Build cuts time into buckets one column
 * wide, Collect takes each bucket's lowest and highest reading overall and per status class, and
 * Emit appends them to the line and the marks. Finished buckets are kept in FDone and reused while
 * the width and the buffer's generation stay the same, so a call rescans mostly the newest
 * buckets.
 */
#include "TrendPlot.h"

#include <algorithm>
#include <cmath>

namespace scales {

namespace {

std::int64_t Ns(TTrendTime t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

TStatusClass StatusClassOf(char16_t status)
{
    switch (status) {
    case u'S': return scStable;
    case u'U': return scUnstable;
    case u'O': return scOverRange;
    case u'I': return scInitialising;
    case u'C': return scCalibrating;
    case u'D': return scDebug;
    default: return scOther;
    }
}

void TTrendEnvelope::TExtremes::Add(std::int64_t time, std::int32_t weight)
{
    ++Count;
    if (!bAny) {
        bAny = true;
        LoTime = HiTime = time;
        Lo = Hi = weight;
        return;
    }
    // Strict < keeps the earliest of equal lows, >= the latest of equal highs, so two equal
    // readings are both kept.
    if (weight < Lo) {
        Lo = weight;
        LoTime = time;
    }
    if (weight >= Hi) {
        Hi = weight;
        HiTime = time;
    }
}

void TTrendEnvelope::TExtremes::Emit(std::int64_t now, bool bHighFirst, std::vector<TPlotPoint>& out) const
{
    if (!bAny)
        return;
    const auto point = [now](std::int64_t t, std::int32_t w) { return TPlotPoint{double(t - now) / 1e9, double(w)}; };
    // Two readings or fewer go in time order; more follow the bucket's alternating order.
    const bool timeOrder = Count <= 2;
    if (LoTime == HiTime && Lo == Hi) {
        out.push_back(point(LoTime, Lo));
    } else if (timeOrder ? LoTime <= HiTime : !bHighFirst) {
        out.push_back(point(LoTime, Lo));
        out.push_back(point(HiTime, Hi));
    } else {
        out.push_back(point(HiTime, Hi));
        out.push_back(point(LoTime, Lo));
    }
}

TTrendEnvelope::TBucket TTrendEnvelope::Collect(const TTrendBuffer& buffer, std::int64_t index, std::int64_t start,
                                                std::int64_t end, std::int64_t now) const
{
    TBucket b;
    b.Index = index;
    const TTrendTime base{};
    const auto at = [&](std::int64_t ns) { return base + std::chrono::nanoseconds(ns); };
    const std::size_t first = buffer.LowerBound(at(start));
    // Readings after now are left out even where the bucket reaches past it.
    const std::size_t last = std::min(buffer.LowerBound(at(end)), buffer.UpperBound(at(now)));
    for (std::size_t i = first; i < last; ++i) {
        const TTrendSample& s = buffer[i];
        const std::int64_t t = Ns(s.Time);
        b.bGapBefore = b.bGapBefore || s.bAfterGap;
        b.All.Add(t, s.Reading.Weight);
        b.Class[StatusClassOf(s.Reading.Status)].Add(t, s.Reading.Weight);
    }
    return b;
}

void TTrendEnvelope::Emit(const TBucket& bucket, std::int64_t now, TTrendPlot& plot)
{
    // Even buckets give low then high, odd ones high then low.
    const bool highFirst = (bucket.Index & 1) != 0;
    // The NaN point only splits a line that has points before it.
    if (bucket.bGapBefore && !plot.Line.empty())
        plot.Line.push_back({std::nan(""), std::nan("")});
    bucket.All.Emit(now, highFirst, plot.Line);
    for (int c = 0; c < StatusClassCount; ++c)
        bucket.Class[c].Emit(now, highFirst, plot.Marks[c]);
}

void TTrendEnvelope::Build(const TTrendBuffer& buffer, TTrendTime now, std::chrono::nanoseconds span, int columns,
                           TTrendPlot& plot)
{
    plot.Line.clear();
    for (auto& marks : plot.Marks)
        marks.clear();

    // At least 1 ms: a 60 s span over 600 columns gives 100 ms buckets.
    const std::int64_t width = std::max<std::int64_t>(1000000, span.count() / std::max(columns, 1));
    if (width != FWidth || buffer.Generation() != FGeneration) {
        FDone.clear();
        FWidth = width;
        FGeneration = buffer.Generation();
    }
    if (buffer.Empty())
        return;

    const std::int64_t nowNs = Ns(now);
    const std::int64_t fromNs = nowNs - span.count();
    const std::int64_t first = FloorDiv(fromNs, width);
    const std::int64_t last = FloorDiv(nowNs, width);
    const std::int64_t oldest = Ns(buffer[0].Time);
    const std::int64_t newest = Ns(buffer[buffer.Size() - 1].Time);

    // Keep what is still inside the span and still held in full; readings of
    // the oldest time may have been dropped in part.
    while (!FDone.empty() && (FDone.front().Index <= first || FDone.front().Index * width <= oldest))
        FDone.pop_front();
    // The newest bucket is never cached, since finished needs b < last, so a cached index at or
    // past last means now went back.
    if (!FDone.empty() && FDone.back().Index >= last)
        FDone.clear();  // the clock went back

    // The span's first bucket counts only from the span's start.
    Emit(Collect(buffer, first, fromNs, (first + 1) * width, nowNs), nowNs, plot);
    for (std::int64_t b = first + 1; b <= last; ++b) {
        // FDone holds consecutive indexes, so b minus the front's index is the position.
        if (!FDone.empty() && b >= FDone.front().Index && b <= FDone.back().Index) {
            Emit(FDone[std::size_t(b - FDone.front().Index)], nowNs, plot);
            continue;
        }
        TBucket bucket = Collect(buffer, b, b * width, (b + 1) * width, nowNs);
        Emit(bucket, nowNs, plot);
        // Finished: no later reading can enter it, and none of it was dropped.
        const bool finished = b < last && (b + 1) * width <= newest && b * width > oldest;
        // Only the bucket right after the last cached one is added, keeping FDone consecutive.
        if (finished && (FDone.empty() || b == FDone.back().Index + 1))
            FDone.push_back(std::move(bucket));
    }
}

}  // namespace scales
