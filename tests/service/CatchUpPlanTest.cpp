// What "read only what is missing" reads: its eight-day windows, the days
// missing and the time it takes.
#include "service/CatchUpPlan.h"

#include "hours/Hours.h"

#include <gtest/gtest.h>

namespace kt41::service {
namespace {

// Turns a civil date and hour into the hour number that CatchUpPlan takes as the newest stored
// hour and that HourSpan compares.
hours::HourNumber H(int year, int month, int day, int hour) {
    return hours::HourOf({year, month, day, hour});
}

// Each row starts reading at the whole day that holds the hour after the newest record. For
// example, with a newest hour of 5:00 on 10 December, the first missing hour is 6:00, so reading
// starts on 10 December. With an 8-day limit, only the last eight days up to today are read. The
// expected MissingDays values fit the elapsed time rounded up to whole days: 12:00 on 23 November
// to 10:00 on 13 December gives 20, although the windows span 21 calendar days.
TEST(CatchUpPlan, ReadsWholeDaysFromTheHourAfterTheNewestRecordInEightDayWindows) {
    const driver::CivilDateTime now{2026, 12, 13, 10, 25, 0};
    const struct {
        const char* What;
        std::optional<hours::HourNumber> Newest;
        std::optional<int> MaxDays;
        std::vector<ArchiveWindow> Windows;
        std::optional<int> MissingDays;
    } cases[] = {
        {"stored up to an hour ago: today",
         H(2026, 12, 13, 9),
         {},
         {{{2026, 12, 13}, {2026, 12, 13}}},
         1},
        {"stored up to now's hour: nothing", H(2026, 12, 13, 10), {}, {}, 0},
        {"a controller clock ahead of the computer's: nothing", H(2026, 12, 13, 12), {}, {}, 0},
        {"the day before's last hour: today",
         H(2026, 12, 12, 23),
         {},
         {{{2026, 12, 13}, {2026, 12, 13}}},
         1},
        {"three days and five hours",
         H(2026, 12, 10, 5),
         {},
         {{{2026, 12, 10}, {2026, 12, 13}}},
         4},
        {"exactly eight days in one window",
         H(2026, 12, 5, 23),
         {},
         {{{2026, 12, 6}, {2026, 12, 13}}},
         8},
        {"twenty days, oldest window first, the last one ends today",
         H(2026, 11, 23, 12),
         {},
         {{{2026, 11, 23}, {2026, 11, 30}},
          {{2026, 12, 1}, {2026, 12, 8}},
          {{2026, 12, 9}, {2026, 12, 13}}},
         20},
        {"twenty days, only the last eight",
         H(2026, 11, 23, 12),
         8,
         {{{2026, 12, 6}, {2026, 12, 13}}},
         20},
        {"a limit longer than what is missing",
         H(2026, 12, 12, 3),
         8,
         {{{2026, 12, 12}, {2026, 12, 13}}},
         2},
        {"nothing stored, the last two days", {}, 2, {{{2026, 12, 12}, {2026, 12, 13}}}, {}},
        {"across a year's end", H(2026, 12, 28, 0), {}, {{{2026, 12, 28}, {2027, 1, 2}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The year's-end row is told apart by its newest hour. It is planned at 06:00 on 2 January
        // 2027, and its missing-day count is not checked.
        const bool yearsEnd = c.Newest == H(2026, 12, 28, 0);
        const driver::CivilDateTime at =
            yearsEnd ? driver::CivilDateTime{2027, 1, 2, 6, 0, 0} : now;
        const CatchUpPlan plan(c.Newest, at, c.MaxDays);
        // Every row has either a newest hour or a limit, so none of them needs a limit.
        EXPECT_FALSE(plan.NeedsLimit());
        EXPECT_EQ(plan.Windows(), c.Windows);
        if (!yearsEnd) {
            EXPECT_EQ(plan.MissingDays(), c.MissingDays);
        }
        EXPECT_EQ(plan.UpToDate(), c.Windows.empty());
        if (!c.Windows.empty()) {
            const ArchiveDate& from = c.Windows.front().From;
            // The span starts at hour 0 of the first window's day and ends at the current hour of
            // `at`, with minutes dropped: 10:25 becomes hour 10.
            EXPECT_EQ(plan.Hours(), (hours::HourSpan{H(from.Year, from.Month, from.Day, 0),
                                                     H(at.Year, at.Month, at.Day, at.Hour)}));
        }
        // Every planned window must also pass the archive range check used for real reads.
        for (const ArchiveWindow& window : plan.Windows()) {
            EXPECT_EQ(CheckArchiveRange(window.From, window.To), ArchiveRangeError::None);
        }
    }
}

// With no stored hour and no day limit, there is nothing to plan from. The plan is neither up to
// date nor has any windows, and it reads 0 days.
TEST(CatchUpPlan, WithNothingStoredItNeedsALimit) {
    const CatchUpPlan plan(std::nullopt, {2026, 12, 13, 10, 0, 0});
    EXPECT_TRUE(plan.NeedsLimit());
    EXPECT_FALSE(plan.UpToDate());
    EXPECT_TRUE(plan.Windows().empty());
    EXPECT_EQ(plan.DaysToRead(), 0);
}

TEST(CatchUpPlan, TheEstimateIsAboutTwoSecondsADayAt9600ScaledByTheLineSpeed) {
    const CatchUpPlan plan(H(2026, 11, 23, 12), {2026, 12, 13, 10, 0, 0});
    EXPECT_EQ(plan.DaysToRead(), 21); // 23 November .. 13 December
    // At 1.8 s per day, 21 days gives 37.8 s at 9600. Doubling the line speed halves this to 18.9
    // s.
    EXPECT_DOUBLE_EQ(plan.EstimatedSeconds(9600), 21 * 1.8);
    EXPECT_DOUBLE_EQ(plan.EstimatedSeconds(19200), 21 * 0.9);
}

} // namespace
} // namespace kt41::service
