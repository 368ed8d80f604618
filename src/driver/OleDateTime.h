#pragma once

#include <optional>

namespace kt41::driver {

// The controller's date-time value: whole days since 30 December 1899, the
// fraction being the time of day.
struct CivilDateTime {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

double EncodeDateTime(const CivilDateTime& t);
CivilDateTime DecodeDateTime(double value); // rounded to the nearest second
int DayOfWeekSundayFirst(double value);     // 1 = Sunday ... 7 = Saturday

// The hour that contains `when` (minutes and seconds 0), as the archive asks
// for it. The time of day is cut, not rounded, so that 23:59:59.999 stays in
// its own day. nullopt before 30 December 1899 and after 9999.
std::optional<CivilDateTime> HourContaining(double when);

} // namespace kt41::driver
