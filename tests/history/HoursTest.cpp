#include "history/Hours.h"
#include "history/ArchiveHistory.h"
#include "history/StorePath.h"

#include <gtest/gtest.h>

using namespace kt41::history;

TEST(Hours, CountWallClockHoursSince1970BothWays) {
    struct Case {
        CivilHour civil;
        HourNumber hour;
    };
    const Case cases[] = {
        {{1970, 1, 1, 0}, 0},
        {{1969, 12, 31, 23}, -1},
        {{1970, 1, 2, 5}, 29},
        // 5 March 2022 07:00, the trend time 1646463600 of the plots / 3600
        {{2022, 3, 5, 7}, 457351},
        {{2024, 2, 29, 23}, HourOf({2024, 3, 1, 0}) - 1}, // a leap day
        {{2099, 12, 31, 23}, HourOf({2100, 1, 1, 0}) - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HourOf(c.civil), c.hour) << c.civil.Year << "-" << c.civil.Month;
        EXPECT_EQ(CivilHourOf(c.hour), c.civil) << c.hour;
    }
}

TEST(Hours, SpansAndGaps) {
    EXPECT_EQ(SpansOf({}), std::vector<HourSpan>{});
    EXPECT_EQ(SpansOf({1, 2, 2, 3, 7, 9, 10}), (std::vector<HourSpan>{{1, 3}, {7, 7}, {9, 10}}));

    struct Case {
        const char* name;
        std::vector<HourSpan> spans;
        HourSpan range;
        std::vector<HourSpan> gaps;
    };
    const Case cases[] = {
        {"nothing stored", {}, {5, 9}, {{5, 9}}},
        {"all covered", {{0, 20}}, {5, 9}, {}},
        {"holes inside and at both ends", {{3, 4}, {7, 8}}, {0, 10}, {{0, 2}, {5, 6}, {9, 10}}},
        {"spans beyond the range", {{0, 5}, {8, 30}}, {4, 9}, {{6, 7}}},
        {"empty range", {{0, 5}}, {9, 8}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GapsWithin(c.spans, c.range), c.gaps) << c.name;
    }
}

TEST(Hours, NeverReadHoursAreThoseWithoutAnyStoredAnswer) {
    std::vector<StoredHour> stored(3);
    stored[0].Entry = {10, RecordContent{}};
    stored[1].Entry = {11, std::nullopt}; // "no record" was the answer: read
    stored[2].Entry = {14, RecordContent{}};
    EXPECT_EQ(NeverRead(stored, {8, 15}), (std::vector<HourSpan>{{8, 9}, {12, 13}, {15, 15}}));
}

TEST(StorePath, FollowsTheXdgDataHomeRule) {
    struct Case {
        const char* xdg;
        const char* path;
    };
    const Case cases[] = {
        {"/data/me", "/data/me/kt41-config/archive.sqlite"},
        {nullptr, "/home/me/.local/share/kt41-config/archive.sqlite"},
        {"", "/home/me/.local/share/kt41-config/archive.sqlite"},
        {"relative/data", "/home/me/.local/share/kt41-config/archive.sqlite"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StorePathFor(c.xdg, "/home/me").string(), c.path)
            << (c.xdg != nullptr ? c.xdg : "(unset)");
    }
}
