/*
 * Checks that SqliteHistory brings stores of older schema versions up to date. Each test builds an
 * old file with MakeSchemaOfVersion and raw inserts, then opens it. The tests check that stored
 * hours, read states and conflicts survive the upgrade. They check that the upgraded schema
 * matches a new store's, and that a listing leaves an old file unchanged byte for byte. They also
 * check that the upgrade reports its progress on the first opening and not on later ones.
 */
#include "HistoryFixture.h"

#include "history/StoreSchema.h"

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::IntegrityCheck;

namespace {

class Migration : public kt41::testing::HistoryFixture {};

// The rows of a store of version 1: a controller, a finished read, a read left
// running and an hour stored with two contents. The tables are made by the
// program's own step to version 1, as that program made them.
constexpr const char* kVersion1Rows = R"sql(
INSERT INTO controllers VALUES (555, 4102, 3842, '/dev/ttyUSB0', 3, 1700000000, 1700090000);
INSERT INTO reads VALUES (1, 555, 4102, 3842, '/dev/ttyUSB0', 3, 472000, 472001,
                          1700000000, 1700000060, 'finished', 2, 2);
INSERT INTO reads VALUES (2, 555, 4102, 3842, '/dev/ttyUSB0', 3, 472001, 472001,
                          1700090000, NULL, 'running', 1, 1);
INSERT INTO records VALUES (1, 555, 472000, 1, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,
                            1,1,0,2, 1, 1700000001, 1, 1700000001);
INSERT INTO records VALUES (2, 555, 472001, 1, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,
                            1,1,0,2, 1, 1700000002, 1, 1700000002);
INSERT INTO records VALUES (3, 555, 472001, 1, 9,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,
                            1,1,0,2, 2, 1700090001, 2, 1700090001);
)sql";

// Every table, view and index of a file with its columns, for comparing two
// files' schemas whatever the layout of the statements that made them.
std::vector<std::string> SchemaOf(const std::filesystem::path& file) {
    SqliteConnection db(file, SqliteConnection::Mode::ReadOnly);
    std::vector<std::pair<std::string, std::string>> objects;
    {
        // Names starting with sqlite_ belong to SQLite itself, such as its autoindexes and
        // statistics tables, and are left out. Ordering by name makes the result independent of
        // creation order.
        SqliteStatement list(db, "SELECT type, name FROM sqlite_schema "
                                 "WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        while (list.Step()) {
            objects.emplace_back(list.Text(0), list.Text(1));
        }
    }
    std::vector<std::string> schema;
    for (const auto& [type, name] : objects) {
        // index_info gives an index's columns; table_info serves both tables and views.
        const std::string pragma = type == "index" ? "index_info" : "table_info";
        SqliteStatement columns(db, "SELECT name FROM pragma_" + pragma + "('" + name + "')");
        std::string line = type + " " + name + ":";
        while (columns.Step()) {
            line += " " + columns.Text(0);
        }
        schema.push_back(line);
    }
    return schema;
}

} // namespace

TEST_F(Migration, AVersion1StoreIsBroughtUpToDateWithItsHistoryKept) {
    std::filesystem::create_directories(store_.parent_path());
    {
        SqliteConnection old(store_, SqliteConnection::Mode::Create);
        // Builds the version 1 tables with the program's own step, then fills them with the raw
        // rows above.
        MakeSchemaOfVersion(old, 1);
        old.Execute(kVersion1Rows);
    }
    const std::filesystem::path fresh = folder_ / "fresh.sqlite";
    // A store made new at the current version, used only as the reference schema in the comparison
    // below.
    SqliteHistory(fresh).Controllers();

    {
        SqliteHistory history(store_);
        const std::vector<StoredHour> stored = history.Records(555, {471990, 472010});
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[1].Versions, 2);
        // Both rows for hour 472001 differ only in their first word (1 against 9). The row with 9
        // was stored by read 2 at the later time, so it is the one shown.
        EXPECT_EQ(stored[1].Entry.Record->Words[0], 9); // read 2's version is newer
        EXPECT_EQ(stored[1].LastRead, 2);
        const std::vector<ReadSummary> reads = history.Reads(555);
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0].State, ReadState::Finished);
        EXPECT_EQ(reads[0].Records, 2);
        EXPECT_EQ(reads[0].NewHours, 0); // not counted before version 2
        // A read left 'running' in the old file stays Running, with no end time.
        EXPECT_EQ(reads[1].State, ReadState::Running);
        EXPECT_EQ(reads[1].EndedAt, std::nullopt);
        EXPECT_EQ(history.Controllers().at(0).LastSeen, 1700090000);

        // The upgraded store goes on like a new one.
        const ReadId read = history.BeginRead(Controller(555), {472002, 472002}, 1700100000);
        EXPECT_EQ(history.StoreHour(read, {472002, Content(4)}, 1700100001), StoreOutcome::New);
        history.EndRead(read, ReadEnd::Finished, 1700100002);
        // Index 2 is the read just made after the upgrade; it counts its one hour as new.
        EXPECT_EQ(history.Reads(555).at(2).NewHours, 1);
    }
    EXPECT_EQ(SchemaOf(store_), SchemaOf(fresh));
    SqliteConnection upgraded(store_, SqliteConnection::Mode::ReadOnly);
    EXPECT_EQ(upgraded.QueryInteger("PRAGMA user_version"), kSchemaVersion);
    // The single hour with two versions becomes exactly one conflicts row.
    EXPECT_EQ(upgraded.QueryInteger("SELECT count(*) FROM conflicts"), 1);
    EXPECT_EQ(IntegrityCheck(store_), "ok");
}

TEST_F(Migration, AVersion2StoreIsBroughtUpToDateOnceWithSummariesThatSayWhatItsRecordsSay) {
    // A store of version 2 as that program wrote it: two controllers, two
    // runs with a hole between them, an hour without a record, and hours
    // read with two and with three records.
    std::filesystem::create_directories(store_.parent_path());
    {
        SqliteConnection old(store_, SqliteConnection::Mode::Create);
        // The old file is written in WAL mode.
        old.QueryText("PRAGMA journal_mode = WAL");
        MakeSchemaOfVersion(old, 2);
        old.Execute(
            "INSERT INTO controllers VALUES (555, 4102, 3842, '/dev/ttyUSB0', 3, 1700000000, "
            "1700090000); INSERT INTO controllers VALUES (556, 4102, 3842, '/dev/ttyUSB0', 4, "
            "1700000000, 1700000000); INSERT INTO reads VALUES (1, 555, 4102, 3842, "
            "'/dev/ttyUSB0', 3, 472000, 472159, 1700000000, 1700000060, 'finished', 110, 109, "
            "109)");
        SqliteStatement insert(old, "INSERT INTO records (serial, hour, found, w0, first_read, "
                                    "first_read_at, last_read, last_read_at) "
                                    "VALUES (?1, ?2, ?3, ?4, 1, 1700000001, 1, 1700000001)");
        // An hour without a record binds NULL as its word, so only found tells the answer.
        const auto row = [&](SerialNumber serial, HourNumber hour, bool found, int word = 0) {
            insert.Bind(1, std::int64_t(serial)).Bind(2, hour).Bind(3, std::int64_t(found));
            insert.Bind(4, found ? std::optional<std::int64_t>(word) : std::nullopt).Run();
        };
        // Hours 472099 down to 472000 make one run. Hour 472010 has no record but is still
        // covered.
        for (HourNumber hour = 472099; hour >= 472000; --hour) {
            row(555, hour, hour != 472010);
        }
        // The second run, 472150..472159, leaves the hole 472100..472149.
        for (HourNumber hour = 472150; hour <= 472159; ++hour) {
            row(555, hour, true);
        }
        // Together with the run's rows, hour 472020 ends up with two records and hour 472030 with
        // three.
        row(555, 472020, true, 1);
        row(555, 472030, true, 1);
        row(555, 472030, true, 2);
        for (HourNumber hour = 472000; hour <= 472004; ++hour) {
            row(556, hour, true);
        }
    }
    // The expected coverage runs per serial, and the hours read more than once with their record
    // counts.
    const kt41::testing::Summaries expected{
        {{555, 472000, 472099}, {555, 472150, 472159}, {556, 472000, 472004}},
        {{555, 472020, 2}, {555, 472030, 3}}};

    // A listing reads it as it is, and changes nothing.
    const std::string before = kt41::testing::FileBytes(store_);
    {
        // List access reads the version 2 file as it stands, without upgrading it; the byte
        // comparison below confirms nothing was written.
        SqliteHistory listing(store_, StoreAccess::List);
        EXPECT_EQ(listing.CoverageOf(555).Holes, (std::vector<HourSpan>{{472100, 472149}}));
        EXPECT_EQ(listing.Conflicts(std::nullopt).size(), 2u);
    }
    EXPECT_EQ(kt41::testing::FileBytes(store_), before);

    std::vector<StoreEvent> events;
    const StoreProgress progress = [&](const StoreEvent& event) { events.push_back(event); };
    {
        // Store access upgrades the file and reports each step through progress.
        SqliteHistory history(store_, StoreAccess::Store, progress);
        EXPECT_EQ(history.CoverageOf(555).Covered,
                  (std::vector<HourSpan>{{472000, 472099}, {472150, 472159}}));
        EXPECT_EQ(history.Conflicts(555).at(1).Versions.size(), 3u);
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().What, StoreEvent::Kind::Upgrade);
    EXPECT_EQ(events.front().FromVersion, 2);
    EXPECT_EQ(events.front().ToVersion, kSchemaVersion);
    // The first event arrives before any work, with Done 0; the last reports Done 1.
    EXPECT_EQ(events.front().Done, 0) << "said before it starts";
    EXPECT_EQ(events.back().Done, 1);
    EXPECT_EQ(kt41::testing::SummariesFromRecords(store_), expected);
    EXPECT_EQ(kt41::testing::SummariesOf(store_), expected);
    {
        SqliteConnection upgraded(store_, SqliteConnection::Mode::ReadOnly);
        // This SchemaOf is the library's, compared with the schema that version should have.
        EXPECT_EQ(kt41::history::SchemaOf(upgraded), SchemaOfVersion(kSchemaVersion));
    }

    events.clear();
    // Reopening an up-to-date store must report no upgrade at all.
    SqliteHistory again(store_, StoreAccess::Store, progress);
    EXPECT_TRUE(events.empty()) << "once";
    EXPECT_EQ(IntegrityCheck(store_), "ok");
}
