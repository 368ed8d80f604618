#pragma once

#include "device/BlockCodec.h"
#include "device/Records.h"
#include "driver/OleDateTime.h"
#include "driver/SerialPortError.h"
#include "hours/Calendar.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace kt41::device {
class TKT41;
}

namespace kt41::service {

// A calendar date of the archive range (the time of day is not used).
using ArchiveDate = hours::CivilDate;

// What is wrong with a range of archive dates: the end before the start, or
// more than eight calendar days (end - start > 7 days).
enum class ArchiveRangeError { None, EndBeforeStart, MoreThanEightDays };
inline constexpr int kArchiveMaxDaysBack = 7;
ArchiveRangeError CheckArchiveRange(const ArchiveDate& start, const ArchiveDate& end);

// The outcome of one archive read.
struct ArchiveStep {
    int Window = 0;    // which range of a read of several (ArchiveJob), 0 for the first
    int Index = 0;     // 0 for the newest hour, up to HourCount()
    double When = 0.0; // the time asked for
    // The hour that contains When, as the controller was asked for it
    // (minutes and seconds 0).
    driver::CivilDateTime Hour;
    bool Ok = false;    // the driver call succeeded
    bool Found = false; // the controller holds a record for that hour
    // Valid when Found: the record, its words as the controller sent them,
    // and the input types that scaled its 4-20 mA words.
    device::TArxRecord Record;
    device::ArchiveWords Words{};
    device::AnalogTypes Types{};
};

// How a whole read ended.
enum class ArchiveEnd {
    Complete,  // every hour of the range was asked for
    Cancelled, // Cancel() between two hours
    Failed,    // a call failed (no answer, a bad answer)
    PortFailed // the line failed
};

// The arithmetic of an archive read, one driver call at a time: the range runs
// from the beginning (00:00) of the start date to the end (23:59:59.999) of the
// end date, or to `now` when the end date is now's date; the hours are counted
// newest first, from the end back by one hour per read, and there are at most
// HourCount() + 1 reads (HourCount: the whole hours of the range, cut toward
// zero). The read ends after the last hour, at the first failed call, or when
// cancelled. The archive page and `kt41ctl archive` both run it (ReadAll);
// between two reads they do what they need (list the record, let events run,
// check for a cancel), and an archive history can store each hour as it comes.
class ArchiveReader {
public:
    ArchiveReader(device::TKT41& model, const ArchiveDate& start, const ArchiveDate& end,
                  const driver::CivilDateTime& now);

    double Start() const { return start_; }
    double End() const { return end_; }
    // The whole hours between start and end: the progress bar's maximum.
    int HourCount() const { return hourCount_; }

    // True while another read is due: not all hours read, no call failed, not
    // cancelled.
    bool HasNext() const;
    // Reads the next hour (one ReadArchiveRecord call) and moves one hour back.
    // A driver::SerialPortError passes to the caller and ends the read as a
    // failed call.
    ArchiveStep ReadNext();
    // Reads every hour due, one after the other, and hands each one the
    // controller answered to `afterEach` (which may Cancel()). Returns how the
    // read ended; a SerialPortError of the line ends it as PortFailed, kept in
    // PortError().
    ArchiveEnd ReadAll(const std::function<void(const ArchiveStep&)>& afterEach);
    // No further read; the records read so far stay valid.
    void Cancel() { cancelled_ = true; }

    bool Cancelled() const { return cancelled_; }
    // The last call failed (a false result or a port error).
    bool Failed() const { return failed_; }
    int ReadsDone() const { return index_; }
    int RecordsFound() const { return found_; }
    // The line's failure that ended ReadAll.
    const std::optional<driver::SerialPortError>& PortError() const { return portError_; }

private:
    device::TKT41& model_;
    double start_ = 0.0;
    double end_ = 0.0;
    double next_ = 0.0;
    int hourCount_ = 0;
    int index_ = 0;
    int found_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
    std::optional<driver::SerialPortError> portError_;
};

} // namespace kt41::service
