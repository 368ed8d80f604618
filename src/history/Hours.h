#pragma once

#include <cstdint>
#include <vector>

namespace kt41::history {

// An archive hour: whole hours since 1 January 1970 00:00 of the controller's
// own wall clock (no time zone, no daylight-saving jumps), so consecutive hours
// are always 1 apart. Times 3600 it is a trend time of the plots.
using HourNumber = std::int64_t;

// An hour of the controller's calendar (four-digit year).
struct CivilHour {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;

    bool operator==(const CivilHour&) const = default;
};

HourNumber HourOf(const CivilHour& civil);
CivilHour CivilHourOf(HourNumber hour);

// A run of hours, both ends included. Empty when First > Last.
struct HourSpan {
    HourNumber First = 0;
    HourNumber Last = -1;

    bool Empty() const { return First > Last; }
    std::int64_t Count() const { return Empty() ? 0 : Last - First + 1; }
    bool Contains(HourNumber hour) const { return First <= hour && hour <= Last; }
    bool operator==(const HourSpan&) const = default;
};

// The runs of consecutive hours of a rising list of hours (a repeated hour
// counts once).
std::vector<HourSpan> SpansOf(const std::vector<HourNumber>& risingHours);

// The hours of `range` that none of `spans` (rising, not overlapping) covers,
// as runs.
std::vector<HourSpan> GapsWithin(const std::vector<HourSpan>& spans, HourSpan range);

} // namespace kt41::history
