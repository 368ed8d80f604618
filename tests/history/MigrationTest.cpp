#include "HistoryFixture.h"

#include "history/StoreSchema.h"

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::IntegrityCheck;

namespace {

class Migration : public kt41::testing::HistoryFixture {};

// A store as version 1 of the program wrote it: its tables as they were, with
// a controller, a finished read and an hour stored with two contents.
constexpr const char* kVersion1 = R"sql(
PRAGMA application_id = 1263809585;
CREATE TABLE controllers (
    serial INTEGER PRIMARY KEY, model INTEGER NOT NULL, version INTEGER NOT NULL,
    last_port TEXT NOT NULL, last_address INTEGER NOT NULL,
    first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);
CREATE TABLE reads (
    id INTEGER PRIMARY KEY, serial INTEGER NOT NULL REFERENCES controllers (serial),
    model INTEGER NOT NULL, version INTEGER NOT NULL, port TEXT NOT NULL,
    address INTEGER NOT NULL, first_hour INTEGER NOT NULL, last_hour INTEGER NOT NULL,
    started_at INTEGER NOT NULL, ended_at INTEGER,
    state TEXT NOT NULL CHECK (state IN ('running', 'finished', 'stopped')),
    hours INTEGER NOT NULL DEFAULT 0, records INTEGER NOT NULL DEFAULT 0);
CREATE INDEX reads_by_serial ON reads (serial);
CREATE TABLE records (
    id INTEGER PRIMARY KEY, serial INTEGER NOT NULL REFERENCES controllers (serial),
    hour INTEGER NOT NULL, found INTEGER NOT NULL CHECK (found IN (0, 1)),
    w0 INTEGER, w1 INTEGER, w2 INTEGER, w3 INTEGER, w4 INTEGER, w5 INTEGER,
    w6 INTEGER, w7 INTEGER, w8 INTEGER, w9 INTEGER, w10 INTEGER, w11 INTEGER,
    w12 INTEGER, w13 INTEGER, w14 INTEGER, w15 INTEGER, w16 INTEGER, w17 INTEGER,
    input_type1 INTEGER, input_type2 INTEGER, input_type3 INTEGER, input_type4 INTEGER,
    first_read INTEGER NOT NULL REFERENCES reads (id), first_read_at INTEGER NOT NULL,
    last_read INTEGER NOT NULL REFERENCES reads (id), last_read_at INTEGER NOT NULL);
CREATE INDEX records_by_hour ON records (serial, hour);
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
PRAGMA user_version = 1;
)sql";

// Every table, view and index of a file with its columns, for comparing two
// files' schemas whatever the layout of the statements that made them.
std::vector<std::string> SchemaOf(const std::filesystem::path& file) {
    SqliteConnection db(file, SqliteConnection::Mode::ReadOnly);
    std::vector<std::pair<std::string, std::string>> objects;
    {
        SqliteStatement list(db, "SELECT type, name FROM sqlite_schema "
                                 "WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        while (list.Step()) {
            objects.emplace_back(list.Text(0), list.Text(1));
        }
    }
    std::vector<std::string> schema;
    for (const auto& [type, name] : objects) {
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
        old.Execute(kVersion1);
    }
    const std::filesystem::path fresh = folder_ / "fresh.sqlite";
    SqliteHistory(fresh).Controllers();

    {
        SqliteHistory history(store_);
        const std::vector<StoredHour> stored = history.Records(555, {471990, 472010});
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[1].Versions, 2);
        EXPECT_EQ(stored[1].Entry.Record->Words[0], 9); // read 2's version is newer
        EXPECT_EQ(stored[1].LastRead, 2);
        const std::vector<ReadSummary> reads = history.Reads(555);
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0].State, ReadState::Finished);
        EXPECT_EQ(reads[0].Records, 2);
        EXPECT_EQ(reads[0].NewHours, 0); // not counted before version 2
        EXPECT_EQ(reads[1].State, ReadState::Running);
        EXPECT_EQ(reads[1].EndedAt, std::nullopt);
        EXPECT_EQ(history.Controllers().at(0).LastSeen, 1700090000);

        // The upgraded store goes on like a new one.
        const ReadId read = history.BeginRead(Controller(555), {472002, 472002}, 1700100000);
        EXPECT_EQ(history.StoreHour(read, {472002, Content(4)}, 1700100001), StoreOutcome::New);
        history.EndRead(read, ReadEnd::Finished, 1700100002);
        EXPECT_EQ(history.Reads(555).at(2).NewHours, 1);
    }
    EXPECT_EQ(SchemaOf(store_), SchemaOf(fresh));
    SqliteConnection upgraded(store_, SqliteConnection::Mode::ReadOnly);
    EXPECT_EQ(upgraded.QueryInteger("PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(upgraded.QueryInteger("SELECT count(*) FROM conflicts"), 1);
    EXPECT_EQ(IntegrityCheck(store_), "ok");
}
