// The history's pieces both front ends share: events as episodes, a stored
// configuration named on the command line, sites as one text.
#include "service/ConfigSnapshots.h"
#include "service/ControllerSites.h"
#include "service/EventEpisodes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

using namespace kt41;
using service::EventEpisode;
using service::SnapshotReference;

// An hour whose record reports the given event words; a hour of "no record"
// when `record` is false.
history::StoredHour Hour(hours::HourNumber hour, std::array<std::uint16_t, 4> events,
                         bool record = true) {
    history::StoredHour stored;
    stored.Entry.Hour = hour;
    if (record) {
        history::RecordContent content;
        // The four event words are written to Words[14] through Words[17]. An episode's Word index
        // 0 to 3 counts from Words[14].
        std::copy(events.begin(), events.end(), content.Words.begin() + 14);
        // When `record` is false, Entry.Record stays empty, which stands for "no record".
        stored.Entry.Record = content;
    }
    return stored;
}

constexpr hours::HourNumber h = 491'000; // 2026-01-05 08:00

TEST(EventEpisodes, AnEventAcrossConsecutiveHoursIsOneEpisode) {
    const std::uint16_t bit0 = 1, bit3 = 1 << 3;
    struct Case {
        const char* Name;
        std::vector<history::StoredHour> Hours;
        std::vector<std::tuple<hours::HourNumber, hours::HourNumber, int, int>> Episodes;
    };
    // In the overlap case, all three episodes are ordered by first hour. They are word 2 bit 3
    // over h..h+1, then word 0 bit 0 over h+1..h+2, then word 3 bit 0 at h+2 alone.
    const Case cases[] = {
        {"nothing reported", {Hour(h, {}), Hour(h + 1, {})}, {}},
        {"one event over three hours",
         {Hour(h, {bit0, 0, 0, 0}), Hour(h + 1, {bit0, 0, 0, 0}), Hour(h + 2, {bit0, 0, 0, 0})},
         {{h, h + 2, 0, 0}}},
        {"an hour without it ends the episode",
         {Hour(h, {bit0, 0, 0, 0}), Hour(h + 1, {}), Hour(h + 2, {bit0, 0, 0, 0})},
         {{h, h, 0, 0}, {h + 2, h + 2, 0, 0}}},
        {"a \"no record\" hour ends it too",
         {Hour(h, {bit0, 0, 0, 0}), Hour(h + 1, {}, false), Hour(h + 2, {bit0, 0, 0, 0})},
         {{h, h, 0, 0}, {h + 2, h + 2, 0, 0}}},
        {"and so does an hour never read",
         {Hour(h, {bit0, 0, 0, 0}), Hour(h + 2, {bit0, 0, 0, 0})},
         {{h, h, 0, 0}, {h + 2, h + 2, 0, 0}}},
        {"overlapping events: by start, then by word and bit",
         {Hour(h, {0, 0, bit3, 0}), Hour(h + 1, {bit0, 0, bit3, 0}),
          Hour(h + 2, {bit0, 0, 0, bit0})},
         {{h, h + 1, 2, 3}, {h + 1, h + 2, 0, 0}, {h + 2, h + 2, 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<EventEpisode> episodes = service::EventEpisodes(c.Hours);
        // Episodes are flattened to (First, Last, Word, Bit) tuples so that a mismatch prints
        // readably.
        std::vector<std::tuple<hours::HourNumber, hours::HourNumber, int, int>> got;
        for (const EventEpisode& e : episodes) {
            got.emplace_back(e.First, e.Last, e.Word, e.Bit);
        }
        EXPECT_EQ(got, c.Episodes);
    }
    const auto episodes = service::EventEpisodes(
        {Hour(h, {bit0, 0, 0, 0}), Hour(h + 1, {bit0, 0, 0, 0}), Hour(h + 2, {bit0, 0, 0, 0})});
    ASSERT_EQ(episodes.size(), 1u);
    // The line is tab-separated: the first hour, the last hour, the number of hours (3 for
    // h..h+2), then the event's text.
    EXPECT_EQ(service::EventEpisodeLine(episodes[0]),
              "05.01.2026 08:00\t05.01.2026 10:00\t3\tАвария: Насос в первом канале подпитки "
              "остановлен по таймауту");
}

TEST(SnapshotReferences, AreParsedOrRefusedWithTheForms) {
    using Pick = SnapshotReference::Pick;
    struct Case {
        const char* Operand;
        std::optional<SnapshotReference> Expected;
    };
    // The accepted forms are store:<serial>@latest, @YYYY-MM-DD with zero-padded fields, and #<id>
    // with a positive id. An impossible date, a negative, empty or oversized serial, and a missing
    // or unknown pick are all refused.
    const Case cases[] = {
        {"store:4211@latest", SnapshotReference{4211, Pick::Latest}},
        {"store:04211@latest", SnapshotReference{4211, Pick::Latest}},
        {"store:4211@2026-12-01", SnapshotReference{4211, Pick::Day, 2026, 12, 1}},
        {"store:4211#17", SnapshotReference{4211, Pick::Id, 0, 0, 0, 17}},
        {"store:4211", std::nullopt},
        {"store:@latest", std::nullopt},
        {"store:-1@latest", std::nullopt},
        {"store:4211@yesterday", std::nullopt},
        {"store:4211@2026-02-30", std::nullopt},
        {"store:4211@2026-1-01", std::nullopt},
        {"store:4211#0", std::nullopt},
        {"store:4211#x", std::nullopt},
        {"store:99999999999@latest", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Operand);
        // Every store: operand counts as naming a snapshot, even one that is then refused. This
        // lets the parser's reason be reported.
        EXPECT_TRUE(service::NamesSnapshot(c.Operand));
        std::string why;
        EXPECT_EQ(service::ParseSnapshotReference(c.Operand, &why), c.Expected);
        // The reason is filled in exactly when the operand is refused.
        EXPECT_EQ(why.empty(), c.Expected.has_value()) << why;
    }
    EXPECT_FALSE(service::NamesSnapshot("store.c50"));
    EXPECT_FALSE(service::NamesSnapshot("device"));
}

TEST(Sites, AreCleanedToOneLineAndShownAsOneText) {
    const history::Site typed{"  Котельная\t№ 3 ", "ул. Лесная,\n5", ""};
    // Cleaning trims the fields and turns tabs and line breaks into single spaces.
    const history::Site clean = service::CleanSite(typed);
    EXPECT_EQ(clean, (history::Site{"Котельная № 3", "ул. Лесная, 5", ""}));
    // SiteText joins the non-empty fields with ", ". A missing site gives an empty text.
    EXPECT_EQ(service::SiteText(clean), "Котельная № 3, ул. Лесная, 5");
    EXPECT_EQ(service::SiteText(history::Site{"", "", "ООО «Тепло»"}), "ООО «Тепло»");
    EXPECT_EQ(service::SiteText(std::nullopt), "");
}

// Browsing the history makes no store: a listing of a store not made yet
// finds nothing and leaves no file; once the store is made for storing, the
// listing uses it.
TEST(HistoryStoreListing, MakesNothingAndFollowsTheStoreOnceOpened) {
    // The process id keeps parallel runs apart, and remove_all clears anything left by an earlier
    // run.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kt41_listing_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "archive.sqlite";
    {
        service::HistoryStore store(service::HistoryLocation{file.string()});
        // Listing a store that does not exist yet returns null, sets Fault and does not create the
        // folder.
        EXPECT_EQ(store.OpenToList(), nullptr);
        EXPECT_FALSE(store.Fault().empty());
        EXPECT_FALSE(std::filesystem::exists(folder));
        history::ArchiveHistory* stored = store.Open();
        ASSERT_NE(stored, nullptr) << store.Fault();
        // Once Open has made the store, listing returns that same store.
        EXPECT_EQ(store.OpenToList(), stored);
        ASSERT_TRUE(service::SetSite(store, 7, {"ЦТП", "", ""})) << store.Fault();
    }
    // The first store has been destroyed at the end of the block. A new one must find the site
    // through listing alone.
    service::HistoryStore again(service::HistoryLocation{file.string()});
    const auto site = again.List([](history::ArchiveHistory& h) { return h.SiteOf(7); });
    ASSERT_TRUE(site);
    EXPECT_EQ(*site, (history::Site{"ЦТП", "", ""}));
    std::filesystem::remove_all(folder);
}

} // namespace
