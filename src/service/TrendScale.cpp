/*
 * Picks round tick spacings for the value and time axes of a plot and widens a time range to whole
 * ticks. Value steps climb through 1, 2, 2.5 and 5 times powers of ten, and time steps through a
 * fixed ladder. Each returns the first step that fits the allowed number of intervals.
 */
#include "TrendScale.h"

#include <array>
#include <cmath>

namespace kt41::service {

double ValueTickStep(double span, int maxIntervals, bool quarters) {
    // A zero, negative or NaN span, or fewer than one interval, gives a step of 1.
    if (!(span > 0) || maxIntervals < 1) {
        return 1.0;
    }
    for (double decade = 1.0; decade < 1e9; decade *= 10.0) {
        for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            const double step = mantissa * decade;
            if ((mantissa == 2.5 && (!quarters || decade < 10.0))) {
                continue; // 2.5 is no whole number; 25, 250 only with quarters
            }
            // The small tolerance keeps an exact fit from failing by rounding. For example, span
            // 37 with 5 intervals tries 1, 2 and 5 and returns 10.
            if (span / step <= maxIntervals + 1e-9) {
                return step;
            }
        }
    }
    return 1e9;
}

TrendTime TimeTickStep(TrendTime span, int maxIntervals) {
    constexpr TrendTime kMinute = 60;
    constexpr TrendTime kHour = 3600;
    constexpr TrendTime kDay = 86400;
    constexpr TrendTime kWeek = 7 * kDay;
    // Weeks, not months: the ticks of a time axis are evenly spaced.
    constexpr std::array<TrendTime, 21> kSteps{
        kMinute,   2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, kHour,
        2 * kHour, 3 * kHour,   6 * kHour,   12 * kHour,   kDay,         2 * kDay,     4 * kDay,
        kWeek,     2 * kWeek,   4 * kWeek,   8 * kWeek,    13 * kWeek,   26 * kWeek,   52 * kWeek};
    for (TrendTime step : kSteps) {
        // When maxIntervals is zero or negative, no step matches and the result is 52 weeks.
        if (maxIntervals > 0 && span <= step * maxIntervals) {
            return step;
        }
    }
    return kSteps.back();
}

TimeRange RoundOut(TrendTime first, TrendTime last, TrendTime step) {
    const auto down = [step](TrendTime t) {
        const TrendTime q = t / step;
        // Integer division truncates toward zero, so a negative time off the grid steps down once
        // more to reach the floor: -10 with step 60 gives -60.
        return (t % step != 0 && t < 0 ? q - 1 : q) * step;
    };
    TimeRange range{down(first), down(last)};
    if (range.Last < last) {
        range.Last += step;
    }
    // A range that collapses, such as first equal to last on a tick, is widened to one step.
    if (range.Last <= range.First) {
        range.Last = range.First + step;
    }
    return range;
}

} // namespace kt41::service
