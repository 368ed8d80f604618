/*
 * Checks the mapping between civil hours and signed hour numbers counted from 1970-01-01 00:00, in
 * both directions. It also checks that numbers outside the calendar are clamped to its first or
 * last hour without overflowing. The rest covers the helpers that merge sorted hours into
 * inclusive spans and find the gaps those spans leave within a range.
 */
#include "hours/Hours.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kt41::hours;

namespace {

// The extremes of HourNumber, used so that any step past either end would overflow.
constexpr HourNumber kMin = std::numeric_limits<HourNumber>::min();
constexpr HourNumber kMax = std::numeric_limits<HourNumber>::max();

TEST(Hours, CountWallClockHoursSince1970BothWays) {
    struct Case {
        CivilHour civil;
        HourNumber hour;
    };
    // Worked rows: 1970-01-02 05:00 is 24 + 5 = 29, and 1899-12-30 lies 25569 days before 1970.
    // The rows at years 1 and 9999 take their number from HourOf itself, so they check only the
    // round trip and InCalendar at the calendar's ends.
    const Case cases[] = {
        {{1970, 1, 1, 0}, 0},
        {{1969, 12, 31, 23}, -1},
        {{1970, 1, 2, 5}, 29},
        // 5 March 2022 07:00, the trend time 1646463600 of the plots / 3600
        {{2022, 3, 5, 7}, 457351},
        {{2024, 2, 29, 23}, HourOf({2024, 3, 1, 0}) - 1}, // a leap day
        {{2099, 12, 31, 23}, HourOf({2100, 1, 1, 0}) - 1},
        {{1899, 12, 30, 0}, -25569 * 24}, // the driver's day 0
        {{1, 1, 1, 0}, HourOf({1, 1, 1, 0})},
        {{9999, 12, 31, 23}, HourOf({9999, 12, 31, 23})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HourOf(c.civil), c.hour) << c.civil.Year << "-" << c.civil.Month;
        EXPECT_EQ(CivilHourOf(c.hour), c.civil) << c.hour;
        EXPECT_TRUE(InCalendar(c.hour));
        // The date's first hour plus the civil hour must give the number back.
        EXPECT_EQ(FirstHourOf(DateOfHour(c.hour)) + c.civil.Hour, c.hour);
    }
}

// Hours come from files and stores: a number far outside the calendar must
// neither overflow nor name a date that is not one.
TEST(Hours, NumbersOutsideTheCalendarAreClampedNotOverflowed) {
    for (const HourNumber hour :
         {kMin, kMin + 1, HourNumber(-1e15), HourNumber(1e15), kMax - 1, kMax}) {
        EXPECT_FALSE(InCalendar(hour)) << hour;
        const CivilHour civil = CivilHourOf(hour);
        // Whichever end is nearer is accepted, so the direction of clamping is not fixed here.
        EXPECT_TRUE(civil == CivilHourOf(HourOf({1, 1, 1, 0})) ||
                    civil == CivilHourOf(HourOf({9999, 12, 31, 23})))
            << hour;
    }
}

TEST(Hours, SpansAndGaps) {
    EXPECT_EQ(SpansOf({}), std::vector<HourSpan>{});
    // Duplicates collapse and runs of consecutive hours merge: 1, 2, 2, 3 give {1, 3}, and a lone
    // 7 gives {7, 7}.
    EXPECT_EQ(SpansOf({1, 2, 2, 3, 7, 9, 10}), (std::vector<HourSpan>{{1, 3}, {7, 7}, {9, 10}}));
    EXPECT_EQ(SpansOf({kMax - 1, kMax, kMax}), (std::vector<HourSpan>{{kMax - 1, kMax}}));

    struct Case {
        const char* name;
        std::vector<HourSpan> spans;
        HourSpan range;
        std::vector<HourSpan> gaps;
    };
    // Ranges and gaps are inclusive at both ends; a range whose first hour is after its last, like
    // {9, 8}, is empty.
    const Case cases[] = {
        {"nothing stored", {}, {5, 9}, {{5, 9}}},
        {"all covered", {{0, 20}}, {5, 9}, {}},
        {"holes inside and at both ends", {{3, 4}, {7, 8}}, {0, 10}, {{0, 2}, {5, 6}, {9, 10}}},
        {"spans beyond the range", {{0, 5}, {8, 30}}, {4, 9}, {{6, 7}}},
        {"empty range", {{0, 5}}, {9, 8}, {}},
        {"a span up to the largest number",
         {{kMax - 5, kMax}},
         {kMax - 9, kMax},
         {{kMax - 9, kMax - 6}}},
        {"a range down from the smallest number",
         {{kMin, kMin + 2}},
         {kMin, kMin + 4},
         {{kMin + 3, kMin + 4}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GapsWithin(c.spans, c.range), c.gaps) << c.name;
    }
    // The full range holds more hours than HourNumber can count, and Count is expected to give
    // kMax for it; {3, 5} counts 5 - 3 + 1 = 3.
    EXPECT_EQ((HourSpan{kMin, kMax}).Count(), kMax);
    EXPECT_EQ((HourSpan{3, 5}).Count(), 3);
}

} // namespace
