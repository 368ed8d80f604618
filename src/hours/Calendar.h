#pragma once

#include <cstdint>

namespace kt41::hours {

// A date of the proleptic Gregorian calendar (four-digit year), as a wall
// clock shows it: no time zone, no daylight saving.
struct CivilDate {
    int Year = 1970;
    int Month = 1;
    int Day = 1;

    bool operator==(const CivilDate&) const = default;
    auto operator<=>(const CivilDate&) const = default;
};

// The calendar covers the years 1 to 9999, the dates a controller, a file or
// a date picker can name.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// Days since 1 January 1970 (negative before it). A month or day out of
// range counts on from the month's start, as the calendar arithmetic of
// std::chrono does.
std::int64_t DayNumberOf(const CivilDate& date);
// The date of a day number; day numbers outside the calendar give its first
// or last day.
CivilDate CivilDateOf(std::int64_t dayNumber);
// The first and last day numbers of the calendar.
std::int64_t FirstDayNumber();
std::int64_t LastDayNumber();

// a / b rounded toward minus infinity (b > 0): hours and seconds before 1970
// belong to the day they fall in.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace kt41::hours
