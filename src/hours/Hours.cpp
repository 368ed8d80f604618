/*
 * An hour number is its day number times 24 plus the hour of day, so each conversion goes through
 * the calendar's day numbers. Spans are inclusive runs: they are built from rising hours and
 * subtracted from a range to find its gaps.
 */
#include "Hours.h"

#include <algorithm>
#include <limits>

namespace kt41::hours {

HourNumber HourOf(const CivilHour& civil) {
    // The hour of day is not clamped. 1970-01-02 hour 5 gives 1 * 24 + 5 = 29, and hour 25 counts
    // into the next day.
    return DayNumberOf({civil.Year, civil.Month, civil.Day}) * kHoursPerDay + civil.Hour;
}

bool InCalendar(HourNumber hour) {
    return hour >= FirstDayNumber() * kHoursPerDay && hour < (LastDayNumber() + 1) * kHoursPerDay;
}

CivilHour CivilHourOf(HourNumber hour) {
    const HourNumber first = FirstDayNumber() * kHoursPerDay;
    const HourNumber last = (LastDayNumber() + 1) * kHoursPerDay - 1;
    const HourNumber clamped = std::clamp(hour, first, last);
    // FloorDiv puts negative hours on days before 1970. Hour -1 is day -1 at hour 23, which is
    // 1969-12-31 23:00.
    const std::int64_t day = FloorDiv(clamped, kHoursPerDay);
    const CivilDate date = CivilDateOf(day);
    return {date.Year, date.Month, date.Day, int(clamped - day * kHoursPerDay)};
}

CivilDate DateOfHour(HourNumber hour) {
    const CivilHour civil = CivilHourOf(hour);
    return {civil.Year, civil.Month, civil.Day};
}

HourNumber FirstHourOf(const CivilDate& date) {
    return DayNumberOf(date) * kHoursPerDay;
}

std::int64_t HourSpan::Count() const {
    if (Empty()) {
        return 0;
    }
    // Unsigned arithmetic: a span across the whole range of numbers must not
    // overflow.
    const std::uint64_t count = std::uint64_t(Last) - std::uint64_t(First) + 1;
    constexpr auto kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // A span across every int64 value holds 2^64 hours, which wraps to 0, so a count of 0 also
    // saturates.
    return count == 0 || count > kMax ? std::numeric_limits<std::int64_t>::max()
                                      : std::int64_t(count);
}

std::vector<HourSpan> SpansOf(const std::vector<HourNumber>& risingHours) {
    constexpr HourNumber kMax = std::numeric_limits<HourNumber>::max();
    std::vector<HourSpan> spans;
    for (HourNumber hour : risingHours) {
        // The input [3, 4, 4, 6] gives {3, 4} and {6, 6}. The kMax test keeps Last + 1 from
        // overflowing.
        if (!spans.empty() && (hour <= spans.back().Last ||
                               (spans.back().Last != kMax && hour == spans.back().Last + 1))) {
            spans.back().Last = std::max(spans.back().Last, hour);
        } else {
            spans.push_back({hour, hour});
        }
    }
    return spans;
}

std::vector<HourSpan> GapsWithin(const std::vector<HourSpan>& spans, HourSpan range) {
    std::vector<HourSpan> gaps;
    if (range.Empty()) {
        return gaps;
    }
    HourNumber next = range.First; // the first hour not yet accounted for
    for (const HourSpan& span : spans) {
        if (span.Empty() || span.Last < next) {
            continue;
        }
        if (span.First > range.Last) {
            break;
        }
        // For spans {2, 3} and {6, 9} within {1, 7}, the trace is: gap {1, 1}, next becomes 4, gap
        // {4, 5}, and then 9 reaches 7, so the gaps are returned.
        if (span.First > next) {
            gaps.push_back({next, span.First - 1});
        }
        if (span.Last >= range.Last) {
            return gaps; // covered to the range's end
        }
        next = span.Last + 1; // below range.Last: cannot overflow
    }
    gaps.push_back({next, range.Last});
    return gaps;
}

} // namespace kt41::hours
