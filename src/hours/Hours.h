#pragma once

#include "Calendar.h"

#include <cstdint>
#include <vector>

namespace kt41::hours {

// An archive hour: whole hours since 1 January 1970 00:00 of the controller's
// own wall clock (no time zone, no daylight-saving jumps), so consecutive hours
// are always 1 apart. Times 3600 it is a time of the trend plots.
using HourNumber = std::int64_t;

// When the computer did something: seconds since 1970-01-01 00:00 UTC.
using UnixTime = std::int64_t;

inline constexpr std::int64_t kHoursPerDay = 24;
inline constexpr std::int64_t kSecondsPerHour = 3600;

// An hour of the controller's calendar (four-digit year).
struct CivilHour {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;

    bool operator==(const CivilHour&) const = default;
};

HourNumber HourOf(const CivilHour& civil);
// The hour's date and hour of day; hours outside the calendar give its first
// or last hour.
CivilHour CivilHourOf(HourNumber hour);
// The hour lies within the calendar (years 1 to 9999): what a store or a
// file says of an hour is checked with this before it is used.
bool InCalendar(HourNumber hour);
// The date an hour falls on, and the first hour (00:00) of a date.
CivilDate DateOfHour(HourNumber hour);
HourNumber FirstHourOf(const CivilDate& date);

// A run of hours, both ends included. Empty when First > Last.
struct HourSpan {
    HourNumber First = 0;
    HourNumber Last = -1;

    bool Empty() const { return First > Last; }
    // The number of hours (saturated at the largest count a span can tell).
    std::int64_t Count() const;
    bool Contains(HourNumber hour) const { return First <= hour && hour <= Last; }
    bool operator==(const HourSpan&) const = default;
};

// The runs of consecutive hours of a rising list of hours (a repeated hour
// counts once).
std::vector<HourSpan> SpansOf(const std::vector<HourNumber>& risingHours);

// The hours of `range` that none of `spans` (rising, not overlapping) covers,
// as runs.
std::vector<HourSpan> GapsWithin(const std::vector<HourSpan>& spans, HourSpan range);

} // namespace kt41::hours
