/*
 * Plans a catch-up read from the newest stored hour, now and an optional day limit: it picks the
 * first hour to read, widens it to that day's midnight, and cuts the days up to today into windows
 * of at most eight days, oldest first. Accessors report the windows, the hours they cover and an
 * estimate of their reading time.
 */
#include "CatchUpPlan.h"

#include "ArchiveHours.h"

#include <algorithm>

namespace kt41::service {

namespace {

constexpr hours::HourNumber kHoursPerDay = 24;
constexpr int kWindowDays = kArchiveMaxDaysBack + 1;

} // namespace

CatchUpPlan::CatchUpPlan(std::optional<hours::HourNumber> newestStored,
                         const driver::CivilDateTime& now, std::optional<int> maxDays) {
    const hours::HourNumber nowHour = HourNumberOf(now);
    const hours::HourNumber today = FirstHourOf({now.Year, now.Month, now.Day});
    std::optional<hours::HourNumber> first;
    if (newestStored) {
        const hours::HourNumber missing = nowHour - *newestStored;
        // Rounds up to whole days: 25 missing hours give (25 + 23) / 24 = 2.
        missingDays_ =
            int(std::max<hours::HourNumber>(0, (missing + kHoursPerDay - 1) / kHoursPerDay));
        // A stored hour at or after now's hour leaves the windows empty, so UpToDate holds.
        if (missing <= 0) {
            return;
        }
        first = *newestStored + 1;
    }
    if (maxDays) {
        // maxDays 3 gives midnight two days before today; below 1 counts as 1. The later of the
        // limit and the hour after the stored one wins.
        const hours::HourNumber limit = today - (std::max(*maxDays, 1) - 1) * kHoursPerDay;
        first = std::max(first.value_or(limit), limit);
    }
    if (!first) {
        needsLimit_ = true;
        return;
    }
    // Whole days, from the first one's midnight.
    const hours::HourNumber firstDay = FirstHourOf(DateOfHour(*first));
    // With firstDay ten days before today, the first window is today−10 to today−3 and the second
    // today−2 to today.
    for (hours::HourNumber day = firstDay; day <= today; day += kWindowDays * kHoursPerDay) {
        const hours::HourNumber last = std::min(day + (kWindowDays - 1) * kHoursPerDay, today);
        windows_.push_back({DateOfHour(day), DateOfHour(last)});
    }
    hours_ = {firstDay, nowHour};
}

int CatchUpPlan::DaysToRead() const {
    if (windows_.empty()) {
        return 0;
    }
    return int((FirstHourOf(windows_.back().To) - FirstHourOf(windows_.front().From)) /
               kHoursPerDay) +
           1;
}

double CatchUpPlan::EstimatedSeconds(std::uint32_t baud) const {
    if (baud == 0) {
        baud = 9600;
    }
    // Ten days at 19200 bit/s take about 10 × 1.8 × 0.5 = 9 seconds.
    return DaysToRead() * kSecondsPerDayAt9600 * 9600.0 / double(baud);
}

} // namespace kt41::service
