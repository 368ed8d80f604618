#include "ArchiveHours.h"

#include <algorithm>

namespace kt41::service {

history::HourNumber HourNumberOf(const driver::CivilDateTime& time) {
    return history::HourOf({time.Year, time.Month, time.Day, time.Hour});
}

ArchiveDate DateOfHour(history::HourNumber hour) {
    const history::CivilHour civil = history::CivilHourOf(hour);
    return {civil.Year, civil.Month, civil.Day};
}

history::HourNumber FirstHourOf(const ArchiveDate& date) {
    return history::HourOf({date.Year, date.Month, date.Day, 0});
}

history::HourSpan RequestedHours(const ArchiveReader& reader) {
    const auto first = driver::HourContaining(reader.Start());
    const auto last = driver::HourContaining(reader.End());
    if (!first || !last) {
        return {};
    }
    return {HourNumberOf(*first), HourNumberOf(*last)};
}

history::HourSpan RequestedHours(const ArchiveDate& first, const ArchiveDate& last,
                                 const driver::CivilDateTime& now) {
    // An end date of today ends now, as the read's does.
    const bool today = ArchiveDate{now.Year, now.Month, now.Day} == last;
    return {FirstHourOf(first), today ? HourNumberOf(now) : FirstHourOf(last) + 23};
}

history::HourSpan HoursOfDays(const ArchiveDate& first, const ArchiveDate& last,
                              const driver::CivilDateTime& now) {
    return {FirstHourOf(first), std::min(FirstHourOf(last) + 23, HourNumberOf(now))};
}

} // namespace kt41::service
