/*
 * Converts controller wall-clock times and archive dates into history hour numbers and builds the
 * hour spans that a read asks for or that should already be held.
 */
#include "ArchiveHours.h"

#include <algorithm>

namespace kt41::service {

hours::HourNumber HourNumberOf(const driver::CivilDateTime& time) {
    return hours::HourOf({time.Year, time.Month, time.Day, time.Hour});
}

hours::HourSpan RequestedHours(const ArchiveReader& reader) {
    const auto first = driver::HourContaining(reader.Start());
    const auto last = driver::HourContaining(reader.End());
    // A start or end with no containing hour gives an empty span.
    if (!first || !last) {
        return {};
    }
    return {HourNumberOf(*first), HourNumberOf(*last)};
}

hours::HourSpan RequestedHours(const ArchiveDate& first, const ArchiveDate& last,
                               const driver::CivilDateTime& now) {
    // An end date of today ends now, as the read's does.
    const bool today = ArchiveDate{now.Year, now.Month, now.Day} == last;
    // If last is today, e.g. 12-12 at 14:35, the span ends at 14:00; a past last day ends at its
    // 23:00.
    return {FirstHourOf(first), today ? HourNumberOf(now) : FirstHourOf(last) + 23};
}

hours::HourSpan HoursOfDays(const ArchiveDate& first, const ArchiveDate& last,
                            const driver::CivilDateTime& now) {
    // The end is capped at now's hour: for days 12-05..12-12 at 12-10 14:35 it is 12-10 14:00.
    return {FirstHourOf(first), std::min(FirstHourOf(last) + 23, HourNumberOf(now))};
}

} // namespace kt41::service
