#pragma once

#include "ArchiveReader.h"
#include "driver/OleDateTime.h"
#include "hours/Hours.h"

namespace kt41::service {

// The archive's hours as the history numbers them (HourNumber: hours since
// 1970 of the controller's wall clock) and the dates and times the archive
// read works with.

// The hour that contains `time` (its minutes and seconds dropped).
hours::HourNumber HourNumberOf(const driver::CivilDateTime& time);
using hours::DateOfHour;
using hours::FirstHourOf;

// The hours an archive read asks the controller for: from the hour of its
// start to the hour of its end (the last day's 23:00, or now's hour).
hours::HourSpan RequestedHours(const ArchiveReader& reader);
// The same for a read of the dates `first` .. `last` at `now`, before it runs.
hours::HourSpan RequestedHours(const ArchiveDate& first, const ArchiveDate& last,
                               const driver::CivilDateTime& now);

// The hours of the days `first` .. `last` up to now's hour: the hours after
// now cannot have been read yet, so they are never "missing". Empty when the
// whole range lies after now.
hours::HourSpan HoursOfDays(const ArchiveDate& first, const ArchiveDate& last,
                            const driver::CivilDateTime& now);

} // namespace kt41::service
