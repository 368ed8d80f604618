#pragma once

#include "TrendSeries.h"

namespace kt41::service {

// Round steps for the axes of a trend plot, so that the ticks fall on whole
// numbers and whole times of day, whatever range the axis shows (also after
// the user zoomed in).

// The step between value ticks: the smallest of 1, 2, 5, 10, 20, 50, 100 ...
// (with quarters also 25, 250 ...) that cuts span into at most maxIntervals.
// Never below 1: ticks are whole degrees and whole percent.
double ValueTickStep(double span, int maxIntervals, bool quarters);

// The step between time ticks, in seconds: the smallest of 1, 2, 5, 10, 15
// and 30 minutes, 1, 2, 3, 6 and 12 hours, 1, 2 and 4 days, 1, 2, 4, 8, 13,
// 26 and 52 weeks that cuts span into at most maxIntervals (the largest when
// none does).
TrendTime TimeTickStep(TrendTime span, int maxIntervals);

// The whole steps around [first, last]: first rounded down, last rounded up
// to a multiple of step (local wall-clock time, so ticks fall on whole times
// of day).
struct TimeRange {
    TrendTime First = 0;
    TrendTime Last = 0;
};
TimeRange RoundOut(TrendTime first, TrendTime last, TrendTime step);

} // namespace kt41::service
