/*
 * Converts between controller calendar hours and hour numbers counted from 1970 using std::chrono
 * day arithmetic. It also turns rising hour lists into runs (SpansOf) and a range into the gaps
 * those runs leave (GapsWithin).
 */
#include "Hours.h"

#include <chrono>

namespace kt41::history {

namespace {

constexpr HourNumber kHoursPerDay = 24;

// Floor division: hours before 1970 belong to the day they fall in.
HourNumber FloorDiv(HourNumber a, HourNumber b) {
    const HourNumber q = a / b;
    // Example: FloorDiv(-1, 24): q is 0, the remainder is nonzero and the signs differ, so the
    // result is -1, and hour -1 is 31 December 1969 at 23:00.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

HourNumber HourOf(const CivilHour& civil) {
    using namespace std::chrono;
    const sys_days day{year{civil.Year} / month{unsigned(civil.Month)} / civil.Day};
    return HourNumber(day.time_since_epoch().count()) * kHoursPerDay + civil.Hour;
}

CivilHour CivilHourOf(HourNumber hour) {
    using namespace std::chrono;
    const HourNumber days = FloorDiv(hour, kHoursPerDay);
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())),
            int(hour - days * kHoursPerDay)};
}

std::vector<HourSpan> SpansOf(const std::vector<HourNumber>& risingHours) {
    std::vector<HourSpan> spans;
    for (HourNumber hour : risingHours) {
        // Example: hours 5, 6, 6, 8 give {5,6} and {8,8}; a repeated hour merges, and max keeps
        // Last.
        if (!spans.empty() && hour <= spans.back().Last + 1) {
            spans.back().Last = std::max(spans.back().Last, hour);
        } else {
            spans.push_back({hour, hour});
        }
    }
    return spans;
}

std::vector<HourSpan> GapsWithin(const std::vector<HourSpan>& spans, HourSpan range) {
    std::vector<HourSpan> gaps;
    HourNumber next = range.First; // the first hour not yet accounted for
    for (const HourSpan& span : spans) {
        // Example: spans {3,5}, {9,12} with range {4,10}: next becomes 6, then {9,12} yields the
        // gap {6,8} and next becomes 13, so no tail is added.
        if (span.Last < next) {
            continue;
        }
        if (span.First > range.Last) {
            break;
        }
        if (span.First > next) {
            gaps.push_back({next, span.First - 1});
        }
        next = span.Last + 1;
    }
    if (next <= range.Last) {
        gaps.push_back({next, range.Last});
    }
    return gaps;
}

} // namespace kt41::history
