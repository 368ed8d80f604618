#include "OleDateTime.h"

#include "hours/Calendar.h"

#include <cmath>

namespace kt41::driver {

namespace {

constexpr long long kSecondsPerDay = 86400;

// Day 0 of the driver's dates, 30 December 1899, as a day of the calendar.
std::int64_t EpochDay() {
    static const std::int64_t epoch = hours::DayNumberOf({1899, 12, 30});
    return epoch;
}

} // namespace

double EncodeDateTime(const CivilDateTime& t) {
    const double days = double(hours::DayNumberOf({t.Year, t.Month, t.Day}) - EpochDay());
    const double seconds = t.Hour * 3600.0 + t.Minute * 60.0 + t.Second;
    return days + seconds / double(kSecondsPerDay);
}

CivilDateTime DecodeDateTime(double value) {
    // Negative values count days backwards but keep a positive time of day.
    long long totalSeconds = std::llround(value * double(kSecondsPerDay));
    if (value < 0) {
        const double whole = std::trunc(value);
        const double frac = std::fabs(value - whole);
        totalSeconds = (long long)whole * kSecondsPerDay + std::llround(frac * kSecondsPerDay);
    }
    const long long dayCount = hours::FloorDiv(totalSeconds, kSecondsPerDay);
    const long long secondOfDay = totalSeconds - dayCount * kSecondsPerDay;
    const hours::CivilDate date = hours::CivilDateOf(EpochDay() + dayCount);
    CivilDateTime t;
    t.Year = date.Year;
    t.Month = date.Month;
    t.Day = date.Day;
    t.Hour = int(secondOfDay / 3600);
    t.Minute = int(secondOfDay / 60 % 60);
    t.Second = int(secondOfDay % 60);
    return t;
}

int DayOfWeekSundayFirst(double value) {
    const CivilDateTime t = DecodeDateTime(value);
    // 1 January 1970 was a Thursday (5 when Sunday is 1).
    const std::int64_t day = hours::DayNumberOf({t.Year, t.Month, t.Day});
    return int((day % 7 + 7 + 4) % 7) + 1;
}

std::optional<CivilDateTime> HourContaining(double when) {
    constexpr double kLastDay = 2958465.0; // 31 December 9999
    if (!(when >= 0.0) || when >= kLastDay + 1.0) {
        return std::nullopt;
    }
    double day = std::floor(when);
    // A tenth of a millisecond absorbs the rounding of whole hours in a double.
    long long seconds = (long long)std::floor((when - day) * double(kSecondsPerDay) + 1e-4);
    if (seconds >= kSecondsPerDay) {
        day += 1.0;
        seconds -= kSecondsPerDay;
    }
    CivilDateTime hour = DecodeDateTime(day);
    hour.Hour = int(seconds / 3600);
    return hour;
}

} // namespace kt41::driver
