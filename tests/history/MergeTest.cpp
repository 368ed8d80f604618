/*
 * Tests how SqliteHistory merges a controller's hours when they are read again, read in
 * overlapping spans or read only in part. Each test stores reads in a fresh store from the
 * fixture, in the order BeginRead, StoreHour, EndRead, either directly or through StoreRead. It
 * then checks what the listing calls report: stored hours with their version counts, conflicts,
 * read summaries, coverage runs and holes, the newest hour with a record, and the controllers.
 * Each StoreHour's outcome is checked too, and the summary rows are compared with the records
 * after every read.
 */
#include "HistoryFixture.h"

#include "history/ArchiveHistory.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::IntegrityCheck;
using kt41::testing::SummariesFromRecords;
using kt41::testing::SummariesOf;

namespace {

class Merge : public kt41::testing::HistoryFixture {};

constexpr SerialNumber kSerial = 1234;
constexpr HourNumber kHour = 480000; // 4 October 2024, 00:00
constexpr UnixTime kNow = 1735000000;

// Stores `hours` as one finished read, an hour apart from the read before.
std::vector<StoreOutcome> StoreRead(ArchiveHistory& history, const std::vector<ArchiveHour>& hours,
                                    UnixTime at, SerialNumber serial = kSerial) {
    // The hours must not be empty, because front() and back() of an empty vector are undefined.
    // The requested span is taken from the hours in the order given.
    const ReadId read =
        history.BeginRead(Controller(serial), {hours.front().Hour, hours.back().Hour}, at);
    std::vector<StoreOutcome> outcomes;
    for (const ArchiveHour& hour : hours) {
        // Each hour is stored at the read's time plus one and the read ends at plus two, so an
        // hour's LastReadAt is the read's start plus one.
        outcomes.push_back(history.StoreHour(read, hour, at + 1));
    }
    history.EndRead(read, ReadEnd::Finished, at + 2);
    return outcomes;
}

} // namespace

TEST_F(Merge, AnHourReadAgainIsKeptOnceOrAsConflictingVersions) {
    using O = StoreOutcome;
    // a and b differ only in their seed. aAsFlow has a's seed with a different input type, and the
    // cases expect it to count as new content.
    const std::optional<RecordContent> a = Content(1);
    const std::optional<RecordContent> b = Content(2);
    const std::optional<RecordContent> none;
    const std::optional<RecordContent> aAsFlow = Content(1, {2, 1, 0, 2});
    struct Case {
        const char* name;
        std::vector<std::optional<RecordContent>> reads; // the hour's answer in each read
        std::vector<StoreOutcome> outcomes;
        std::optional<RecordContent> shown;
        int versions;
        int shownSince; // the read whose answer is shown and its last reading
    };
    const Case cases[] = {
        {"same content twice", {a, a}, {O::New, O::Same}, a, 1, 1},
        {"new content", {a, b}, {O::New, O::Conflict}, b, 2, 1},
        {"back to the first content", {a, b, a}, {O::New, O::Conflict, O::Same}, a, 2, 2},
        {"another input type", {a, aAsFlow}, {O::New, O::Conflict}, aAsFlow, 2, 1},
        {"no record, then a record", {none, a}, {O::New, O::Filled}, a, 1, 1},
        {"a record the controller has forgotten", {a, none}, {O::New, O::KeptRecord}, a, 1, 0},
        {"no record twice", {none, none}, {O::New, O::Same}, none, 1, 1},
    };
    SqliteHistory history(store_);
    // Each case takes its own serial (101, 102, …), so all cases share one store without seeing
    // each other's hours.
    SerialNumber serial = 100;
    for (const Case& c : cases) {
        ++serial;
        std::vector<StoreOutcome> outcomes;
        // at starts at kNow and grows by 3600 before each read, so read k (counting from 0) begins
        // at kNow + 3600·(k + 1), and first is read 0's start.
        const UnixTime first = kNow + 3600;
        UnixTime at = kNow;
        for (const auto& answer : c.reads) {
            outcomes.push_back(StoreRead(history, {{kHour, answer}}, at += 3600, serial)[0]);
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.name;
        const std::vector<StoredHour> stored = history.Records(serial, {kHour - 5, kHour + 5});
        ASSERT_EQ(stored.size(), 1u) << c.name;
        EXPECT_EQ(stored[0].Entry, (ArchiveHour{kHour, c.shown})) << c.name;
        EXPECT_EQ(stored[0].Versions, c.versions) << c.name;
        // Worked example for "back to the first content": shownSince is 2, so the third read began
        // at first + 7200 and stored the hour at first + 7201.
        EXPECT_EQ(stored[0].LastReadAt, first + 3600 * c.shownSince + 1) << c.name;

        const std::vector<ConflictHour> conflicts = history.Conflicts(serial);
        // Conflicts lists an hour only when it holds more than one version.
        EXPECT_EQ(conflicts.size(), c.versions > 1 ? 1u : 0u) << c.name;
        if (c.versions > 1 && !conflicts.empty()) {
            ASSERT_EQ(conflicts[0].Versions.size(), std::size_t(c.versions)) << c.name;
            EXPECT_EQ(conflicts[0].Versions[0].Entry.Record, c.shown) << "newest first: " << c.name;
        }
    }
    EXPECT_EQ(IntegrityCheck(store_), "ok");
}

TEST_F(Merge, OverlappingReadsMakeOneHistoryWithoutDuplicates) {
    SqliteHistory history(store_);
    const auto read = [&](HourNumber first, HourNumber last, UnixTime at) {
        // Within each read the hours run from last down to first, so the span StoreRead passes to
        // BeginRead starts at the later hour.
        std::vector<ArchiveHour> hours; // newest first, as the controller is read
        for (HourNumber h = last; h >= first; --h) {
            // One hour in every 50 is stored with no record, and both overlapping reads give the
            // same answers for it.
            if (h % 50 == 7) {
                hours.push_back({h, std::nullopt}); // the controller was off
            } else {
                // The content depends only on the hour, so the 96 shared hours come back identical
                // from both reads and never become conflicts.
                hours.push_back({h, Content(int(h % 1000))});
            }
        }
        StoreRead(history, hours, at);
    };
    read(kHour, kHour + 191, kNow);              // eight days
    read(kHour + 96, kHour + 287, kNow + 86400); // the next read overlaps four of them
    // Another controller with the same hours stays apart.
    StoreRead(history, {{kHour + 100, Content(999)}}, kNow, 77);

    const std::vector<StoredHour> stored = history.Records(kSerial, {kHour - 24, kHour + 400});
    // 288 is kHour..kHour+287. The 96 overlapping hours appear once, and controller 77's hour is
    // not among them.
    ASSERT_EQ(stored.size(), 288u);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const HourNumber h = kHour + HourNumber(i);
        ASSERT_EQ(stored[i].Entry.Hour, h);
        EXPECT_EQ(stored[i].Entry.Record.has_value(), h % 50 != 7) << h;
        EXPECT_EQ(stored[i].Versions, 1) << h;
    }
    EXPECT_TRUE(history.Conflicts(std::nullopt).empty());
    EXPECT_EQ(history.Records(77, {kHour, kHour + 400}).size(), 1u);

    const std::vector<ReadSummary> reads = history.Reads(kSerial);
    ASSERT_EQ(reads.size(), 2u);
    // The second read returned 192 hours; only kHour+192..kHour+287 were new to the store.
    EXPECT_EQ(reads[1].Hours, 192);
    EXPECT_EQ(reads[1].NewHours, 96); // "no record" hours are new hours as well
    EXPECT_EQ(reads[1].State, ReadState::Finished);
    EXPECT_EQ(history.CoverageOf(kSerial).Covered, (std::vector<HourSpan>{{kHour, kHour + 287}}));
}

TEST_F(Merge, AStoppedReadKeepsWhatItStored) {
    SqliteHistory history(store_);
    const HourSpan eightDays{kHour, kHour + 191};
    const ReadId read = history.BeginRead(Controller(kSerial), eightDays, kNow);
    // Only the 50 newest hours are stored, from kHour+191 down to kHour+142, before the read is
    // stopped.
    for (HourNumber h = eightDays.Last; h > eightDays.Last - 50; --h) {
        history.StoreHour(read, {h, Content(int(h % 100))}, kNow + 1);
    }
    history.EndRead(read, ReadEnd::Stopped, kNow + 2);

    const ReadSummary summary = history.Reads(kSerial).at(0);
    EXPECT_EQ(summary.State, ReadState::Stopped);
    EXPECT_EQ(summary.EndedAt, kNow + 2);
    EXPECT_EQ(summary.Requested, eightDays);
    EXPECT_EQ(summary.Hours, 50);
    EXPECT_EQ(summary.Records, 50);
    const std::vector<StoredHour> stored = history.Records(kSerial, eightDays);
    EXPECT_EQ(stored.size(), 50u);
    // Everything older than the stopped point, kHour..kHour+141, remains never read.
    EXPECT_EQ(NeverRead(stored, eightDays), (std::vector<HourSpan>{{kHour, kHour + 141}}));

    // An ended read, or one the store never gave out, takes no more hours:
    // the store's own error, as any other failure of the store.
    const auto changed = [&](const std::function<void()>& call) {
        // Any call that should be turned down must throw HistoryError with the fault Changed;
        // returning normally counts as a failure.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const HistoryError& error) {
            EXPECT_EQ(error.Fault(), HistoryFault::Changed) << error.Detail();
        }
    };
    changed([&] { history.StoreHour(read, {kHour, Content(1)}, kNow + 3); });
    changed([&] { history.EndRead(read, ReadEnd::Finished, kNow + 3); });
    // read + 100 is an id the store never handed out.
    changed([&] { history.StoreHour(read + 100, {kHour, Content(1)}, kNow); });
}

TEST_F(Merge, CoverageHolesAndTheNewestRecordTellNoRecordFromNeverRead) {
    SqliteHistory history(store_);
    std::vector<ArchiveHour> hours;
    for (HourNumber h = kHour; h < kHour + 10; ++h) {
        hours.push_back({h, Content(1)});
    }
    // Hour kHour+4 becomes a "no record" answer, yet it still counts as covered in the check
    // below.
    hours[4].Record.reset(); // the controller had nothing for that hour
    StoreRead(history, hours, kNow);
    // A later read: its last hour was under way and had no record yet.
    StoreRead(history,
              {{kHour + 20, Content(2)}, {kHour + 21, Content(3)}, {kHour + 22, std::nullopt}},
              kNow + 86400);

    const Coverage coverage = history.CoverageOf(kSerial);
    EXPECT_EQ(coverage.Covered,
              (std::vector<HourSpan>{{kHour, kHour + 9}, {kHour + 20, kHour + 22}}));
    EXPECT_EQ(coverage.Holes, (std::vector<HourSpan>{{kHour + 10, kHour + 19}}));
    // kHour+22 was read but has no record, so the newest hour with a record is kHour+21. A serial
    // with no stored hours gives nullopt.
    EXPECT_EQ(history.NewestRecordHour(kSerial), kHour + 21);
    EXPECT_EQ(history.NewestRecordHour(kSerial + 1), std::nullopt);

    const std::vector<StoredHour> stored = history.Records(kSerial, {kHour, kHour + 25});
    // 13 is the 10 hours of the first read plus the 3 of the second, with the hole not stored.
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_EQ(stored[4].Entry, (ArchiveHour{kHour + 4, std::nullopt}));
    // Unlike Holes, NeverRead also includes the requested hours after the last read,
    // kHour+23..kHour+25.
    EXPECT_EQ(NeverRead(stored, {kHour, kHour + 25}),
              (std::vector<HourSpan>{{kHour + 10, kHour + 19}, {kHour + 23, kHour + 25}}));
}

TEST_F(Merge, TheSummariesFollowEveryStoredHour) {
    // Reads in every order that joins, extends or opens a run, and hours read
    // again with other records; after each, the summary rows must say what
    // the records say.
    struct Read {
        const char* name;
        HourNumber first, last;
        bool rising;
        int seed; // the content: another seed is another record
        SerialNumber serial = kSerial;
    };
    const Read reads[] = {
        {"a first run, newest first", kHour + 100, kHour + 119, false, 1},
        {"a run after a hole, oldest first", kHour + 130, kHour + 139, true, 1},
        {"extends the first run forwards", kHour + 120, kHour + 122, true, 1},
        {"extends it backwards", kHour + 95, kHour + 99, false, 1},
        {"one hour that joins two runs", kHour + 123, kHour + 129, false, 1},
        {"a lone hour far away", kHour + 500, kHour + 500, true, 1},
        {"read again with other records", kHour + 98, kHour + 102, true, 2},
        {"and a third time", kHour + 100, kHour + 100, true, 3},
        {"another controller with the same hours", kHour + 100, kHour + 130, false, 4, 77},
    };
    SqliteHistory history(store_);
    UnixTime at = kNow;
    for (const Read& r : reads) {
        std::vector<ArchiveHour> hours;
        for (HourNumber h = r.first; h <= r.last; ++h) {
            // A hour's content is set by the seed together with the hour, so reading an hour again
            // with another seed gives a conflicting record.
            hours.push_back({h, Content(r.seed * 1000 + int(h % 1000))});
        }
        if (!r.rising) {
            std::reverse(hours.begin(), hours.end());
        }
        StoreRead(history, hours, at += 3600, r.serial);
        // The summary rows kept by the store must equal the summaries derived afresh from the
        // records after every single read, not only at the end.
        EXPECT_EQ(SummariesOf(store_), SummariesFromRecords(store_)) << r.name;
    }
    // The reads at 95..99, 100..119, 120..122, 123..129 and 130..139 join into one run; controller
    // 77's hours do not change it.
    EXPECT_EQ(history.CoverageOf(kSerial).Covered,
              (std::vector<HourSpan>{{kHour + 95, kHour + 139}, {kHour + 500, kHour + 500}}));
    const std::vector<ConflictHour> conflicts = history.Conflicts(kSerial);
    // Five hours conflict: 98..102 were read again with seed 2. Sorted by hour, index 2 is
    // kHour+100, which seed 3 gives a third version.
    ASSERT_EQ(conflicts.size(), 5u);
    EXPECT_EQ(conflicts[2].Hour, kHour + 100);
    EXPECT_EQ(conflicts[2].Versions.size(), 3u);
}

TEST_F(Merge, ControllersKeepFirstAndLastSightAndTheLastConnection) {
    SqliteHistory history(store_);
    const auto begin = [&](SerialNumber serial, const std::string& port, int address, UnixTime at) {
        // The span {0, 0} with no hours stored means only the controller's row changes.
        const ReadId read = history.BeginRead(Controller(serial, port, address), {0, 0}, at);
        history.EndRead(read, ReadEnd::Finished, at);
    };
    begin(20, "/dev/ttyUSB0", 5, kNow);
    begin(20, "tcp://10.0.0.7:502", 17, kNow + 7200);
    // An earlier time lowers FirstSeen but does not take over the last connection, which stays the
    // one seen at kNow + 7200.
    begin(20, "/dev/ttyUSB1", 9, kNow - 3600); // a computer whose clock was behind
    begin(3, "/dev/ttyS0", 1, kNow);

    const std::vector<ControllerSummary> controllers = history.Controllers();
    ASSERT_EQ(controllers.size(), 2u);
    // The controllers come back ordered by serial: 3 before 20.
    EXPECT_EQ(controllers[0].Identity.Serial, 3u);
    const ControllerSummary& c = controllers[1];
    EXPECT_EQ(c.Identity.Serial, 20u);
    EXPECT_EQ(c.Identity.Port, "tcp://10.0.0.7:502");
    EXPECT_EQ(c.Identity.Address, 17);
    // begin passes no model or version, so these values come from Controller's defaults.
    EXPECT_EQ(c.Identity.Model, 4102);
    EXPECT_EQ(c.Identity.Version, 0x0F02);
    EXPECT_EQ(c.FirstSeen, kNow - 3600);
    EXPECT_EQ(c.LastSeen, kNow + 7200);
}
