#pragma once

#include "ArchiveReader.h"
#include "driver/OleDateTime.h"
#include "hours/Hours.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kt41::service {

// One archive read of a catch-up: the dates of an ArchiveReader.
struct ArchiveWindow {
    ArchiveDate From;
    ArchiveDate To;

    bool operator==(const ArchiveWindow&) const = default;
};

// What "read only what is missing" reads: the days from the one holding the
// hour after the newest stored record up to today (now), in windows of at most
// eight days (the archive read's limit), oldest first, so that a read stopped
// half-way leaves no hole behind it. The first day is read whole, since the
// archive read works by dates; its hours already stored come again unchanged.
// `maxDays` keeps only the last N days (today and the N - 1 before it).
// "Дочитать с прибора" and `kt41ctl archive --since-last` both use it.
class CatchUpPlan {
public:
    // The archive read's time per day at 9600 bit/s (24 requests).
    static constexpr double kSecondsPerDayAt9600 = 1.8;

    CatchUpPlan(std::optional<hours::HourNumber> newestStored, const driver::CivilDateTime& now,
                std::optional<int> maxDays = std::nullopt);

    // Nothing stored of the controller and no limit given: it is not known
    // where to start (the windows are empty).
    bool NeedsLimit() const { return needsLimit_; }
    // The history holds now's hour already: nothing to read.
    bool UpToDate() const { return !needsLimit_ && windows_.empty(); }

    const std::vector<ArchiveWindow>& Windows() const { return windows_; }
    // The hours the windows ask for: from the first window's midnight to now.
    hours::HourSpan Hours() const { return hours_; }
    // The calendar days the windows read.
    int DaysToRead() const;
    // The days between the newest stored record and now (whole days, rounded
    // up); nothing when no record is stored. Not cut by maxDays.
    std::optional<int> MissingDays() const { return missingDays_; }
    // About how long the windows take at `baud` bit/s.
    double EstimatedSeconds(std::uint32_t baud) const;

private:
    std::vector<ArchiveWindow> windows_;
    hours::HourSpan hours_;
    std::optional<int> missingDays_;
    bool needsLimit_ = false;
};

} // namespace kt41::service
