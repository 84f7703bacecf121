/*
 * Checks a number from an option or a command against its TBound. The text must parse as a finite
 * number within Low to High and, for a whole bound, have no fraction. A refused value gets a
 * message that names the range.
 */
#include "Bounds.h"

#include "CommandScript.h"

#include <cmath>
#include <cstdio>

namespace modulesim {

namespace {

std::string NumberText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

std::string RangeText(const TBound& bound)
{
    return std::string(bound.bWhole ? "a whole number" : "a number") + " from " + NumberText(bound.Low) + " to " +
           NumberText(bound.High);
}

TBounded Bounded(const std::string& name, const std::string& text, const TBound& bound)
{
    const std::optional<double> v = ParseNumber(text);
    // Example: bound Corner with text "2.5" parses and lies within 0 to 4, but floor(2.5) != 2.5,
    // so it is refused.
    if (v && *v >= bound.Low && *v <= bound.High && (!bound.bWhole || std::floor(*v) == *v))
        return {v, {}};
    return {std::nullopt, name + ": " + bound.Unit + " must be " + RangeText(bound) + " (not \"" + text + "\")"};
}

}  // namespace modulesim
