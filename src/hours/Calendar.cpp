/*
 * Converts civil dates to and from day numbers through std::chrono's year_month_day and sys_days,
 * clamping the input so that every result stays within years 1 to 9999. The first and last day
 * numbers are computed once, on first use.
 */
#include "Calendar.h"

#include <algorithm>
#include <chrono>

namespace kt41::hours {

namespace {

using namespace std::chrono;

std::int64_t DaysOf(const year_month_day& date) {
    return std::int64_t(sys_days{date}.time_since_epoch().count());
}

} // namespace

std::int64_t FirstDayNumber() {
    static const std::int64_t first = DaysOf(year{kFirstYear} / January / 1);
    return first;
}

std::int64_t LastDayNumber() {
    static const std::int64_t last = DaysOf(year{kLastYear} / December / 31);
    return last;
}

std::int64_t DayNumberOf(const CivilDate& date) {
    // Month and day are clamped to 0..255 before the unsigned conversion that chrono's month and
    // day take.
    const int y = std::clamp(date.Year, kFirstYear, kLastYear);
    return DaysOf(year{y} / month{unsigned(std::clamp(date.Month, 0, 255))} /
                  day{unsigned(std::clamp(date.Day, 0, 255))});
}

CivilDate CivilDateOf(std::int64_t dayNumber) {
    const auto clamped = std::clamp(dayNumber, FirstDayNumber(), LastDayNumber());
    const year_month_day date{sys_days{days{clamped}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

} // namespace kt41::hours
