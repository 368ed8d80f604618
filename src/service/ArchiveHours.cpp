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

history::HourSpan HoursOfDays(const ArchiveDate& first, const ArchiveDate& last,
                              const driver::CivilDateTime& now) {
    return {FirstHourOf(first), std::min(FirstHourOf(last) + 23, HourNumberOf(now))};
}

} // namespace kt41::service
