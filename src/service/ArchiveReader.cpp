/*
 * Turns a range of calendar dates into day numbers (whole days plus a fraction) and walks it
 * backwards from its end, one hour per driver call. The constructor fixes the end, the hour count
 * and the first time asked; each ReadNext asks for the hour at next_ and moves it one hour back.
 * ReadAll repeats HasNext and ReadNext, hands each answered step to its callback, and maps a false
 * result, a port error, a cancel or the end of the range to the ArchiveEnd it returns.
 */
#include "ArchiveReader.h"

#include "device/TKT41.h"

#include <cmath>

namespace kt41::service {

namespace {

double DayOf(const ArchiveDate& date) {
    return driver::EncodeDateTime({date.Year, date.Month, date.Day, 0, 0, 0});
}

// One millisecond before the next day begins.
constexpr double kLastMillisecond = 1.0 - 0.001 / 86400.0;

} // namespace

ArchiveRangeError CheckArchiveRange(const ArchiveDate& start, const ArchiveDate& end) {
    const double first = DayOf(start);
    const double last = DayOf(end);
    if (last < first) {
        return ArchiveRangeError::EndBeforeStart;
    }
    // The difference is in days, so 7 still passes: the start day and the end day plus the six
    // between make eight calendar days.
    if (last - first > kArchiveMaxDaysBack) {
        return ArchiveRangeError::MoreThanEightDays;
    }
    return ArchiveRangeError::None;
}

ArchiveReader::ArchiveReader(device::TKT41& model, const ArchiveDate& start, const ArchiveDate& end,
                             const driver::CivilDateTime& now)
    : model_(model) {
    start_ = DayOf(start);
    end_ = DayOf(end) + kLastMillisecond;
    // An end date of today ends at now, so hours still to come are not asked for.
    if (ArchiveDate{now.Year, now.Month, now.Day} == end) {
        end_ = driver::EncodeDateTime(now);
    }
    // For a start on day 1 and an end on day 3 that is not today, the span is 3 days less a
    // millisecond, 71.99… hours, cut to 71; HasNext then allows indexes 0 to 71, which is 72
    // reads.
    hourCount_ = int(std::trunc(std::fabs(end_ - start_) * 24.0));
    next_ = end_;
}

bool ArchiveReader::HasNext() const {
    return !failed_ && !cancelled_ && index_ <= hourCount_;
}

ArchiveStep ArchiveReader::ReadNext() {
    ArchiveStep step;
    step.Index = index_;
    step.When = next_;
    // A time with no containing hour leaves Hour as a default CivilDateTime.
    step.Hour = driver::HourContaining(step.When).value_or(driver::CivilDateTime{});
    step.Types = model_.GetAnalogInputTypes();
    // Counted before the call, so that a port error leaves the read failed.
    failed_ = true;
    ++index_;
    // Same as subtracting 1/24 of a day, one hour earlier.
    next_ = (next_ * 24.0 - 1.0) / 24.0;
    std::uint8_t found = 0;
    step.Ok = model_.ReadArchiveRecord(found, &step.Record, step.When, &step.Words);
    failed_ = !step.Ok;
    step.Found = step.Ok && found != 0;
    if (step.Found) {
        ++found_;
    }
    return step;
}

ArchiveEnd ArchiveReader::ReadAll(const std::function<void(const ArchiveStep&)>& afterEach) {
    while (HasNext()) {
        ArchiveStep step;
        try {
            step = ReadNext();
        } catch (const driver::SerialPortError& error) {
            portError_ = error;
            return ArchiveEnd::PortFailed;
        }
        if (!step.Ok) {
            return ArchiveEnd::Failed;
        }
        afterEach(step);
    }
    // A cancel after the last hour stops nothing.
    return index_ > hourCount_ ? ArchiveEnd::Complete : ArchiveEnd::Cancelled;
}

} // namespace kt41::service
