/*
 * Checks two helpers. NeverRead gives the spans of a range that no stored hour answers, and
 * StorePathFor picks the store's path from an XDG data home value and a home directory.
 */
#include "history/ArchiveHistory.h"
#include "history/StorePath.h"

#include <gtest/gtest.h>

using namespace kt41::history;

TEST(Hours, NeverReadHoursAreThoseWithoutAnyStoredAnswer) {
    std::vector<StoredHour> stored(3);
    stored[0].Entry = {10, RecordContent{}};
    stored[1].Entry = {11, std::nullopt}; // "no record" was the answer: read
    stored[2].Entry = {14, RecordContent{}};
    // Within 8..15 only hours 10, 11 and 14 are stored, which leaves 8–9, 12–13 and 15. Hour 11
    // counts as read even though its answer was no record.
    EXPECT_EQ(NeverRead(stored, {8, 15}), (std::vector<HourSpan>{{8, 9}, {12, 13}, {15, 15}}));
}

TEST(StorePath, FollowsTheXdgDataHomeRule) {
    struct Case {
        const char* xdg;
        const char* path;
    };
    // An unset, empty or relative value falls back to the home directory's .local/share.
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
