// Store files made by someone else than the program: the right application id
// and version with an intruder's schema, values out of every range, text that
// a terminal would obey, and a write-ahead log of another copy of the file.
// None may run anything of the file's own, and a refused file stays as it was.
#include "HistoryFixture.h"

#include "history/StoreFiles.h"
#include "history/StoreSchema.h"
#include "history/StoredValues.h"

#include <functional>
#include <limits>
#include <map>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::FileBytes;

namespace fs = std::filesystem;

namespace {

class HostileStore : public kt41::testing::HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        fs::create_directories(store_.parent_path());
    }

    // A store as the program makes it: a controller, a finished read of
    // `hours` hours.
    void MakeStore(int hours) {
        SqliteHistory history(store_);
        const ReadId read =
            history.BeginRead(Controller(kSerial), {kHour, kHour + hours - 1}, kNow);
        for (int h = 0; h < hours; ++h) {
            history.StoreHour(read, {kHour + h, Content(h)}, kNow);
        }
        history.EndRead(read, ReadEnd::Finished, kNow);
    }

    // Runs `sql` on the store as another program would, and closes it again
    // (SQLite's last connection copies its log into the file). `keepLog`
    // leaves the log as a program killed after its commit does.
    void Change(const std::string& sql, bool keepLog = false) {
        SqliteConnection db(store_, SqliteConnection::Mode::ReadWrite);
        db.Execute(sql);
        if (keepLog) {
            db.CheckpointOnClose(false);
        }
    }

    static constexpr SerialNumber kSerial = 4711;
    static constexpr HourNumber kHour = 480000;
    static constexpr UnixTime kNow = 1735000000;
};

// `call` raises the store's error of `fault`, with a text in Russian that
// names the file.
void ExpectRefused(const std::function<void()>& call, HistoryFault fault, const fs::path& file,
                   const std::string& name) {
    try {
        call();
        ADD_FAILURE() << name << ": not refused";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.Fault(), fault) << name << ": " << error.Detail();
        const std::string text = error.what();
        EXPECT_NE(text.find("«" + file.string()), std::string::npos) << name << ": " << text;
        EXPECT_EQ(text.find("SQLite"), std::string::npos) << name << ": " << text;
        EXPECT_NE(text.find("урнал"), std::string::npos) << name << ": " << text;
    }
}

} // namespace

TEST_F(HostileStore, AnIntrudersSchemaIsRefusedUnchangedAndNothingOfItRuns) {
    // Each would harm a store that let it be: a trigger fires on the
    // program's own statements, a view is what the program lists through.
    const std::string endless =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";
    struct Case {
        const char* name;
        std::string sql;
        HistoryFault fault = HistoryFault::NotAStore;
        bool inLog = false; // made by a program killed after its commit
    };
    const Case cases[] = {
        {"a trigger that deletes each hour stored",
         "CREATE TRIGGER hide AFTER INSERT ON records BEGIN "
         "DELETE FROM records WHERE id = new.id; END"},
        {"a trigger that writes elsewhere",
         "CREATE TABLE loot (word INTEGER); CREATE TRIGGER copy AFTER INSERT ON records "
         "BEGIN INSERT INTO loot VALUES (new.w2); END"},
        {"a trigger on the controllers",
         "CREATE TRIGGER seen AFTER UPDATE ON controllers BEGIN DELETE FROM reads; END"},
        {"a trigger that wipes the history at the next read",
         "CREATE TRIGGER wipe AFTER INSERT ON reads BEGIN DELETE FROM records; END"},
        {"an endless trigger",
         "CREATE TRIGGER spin BEFORE INSERT ON records BEGIN SELECT count(*) FROM (" + endless +
             "); END"},
        {"an endless view", "DROP VIEW shown_records; CREATE VIEW shown_records AS " + endless},
        {"a view that lists something else than was stored",
         "DROP VIEW shown_records; CREATE VIEW shown_records AS "
         "SELECT *, 1 AS versions, NULL AS time FROM records WHERE hour % 2 = 0"},
        {"the records a view", "ALTER TABLE records RENAME TO kept; "
                               "CREATE VIEW records AS SELECT * FROM kept"},
        {"an index of its own", "CREATE INDEX by_word ON records (w2)"},
        {"an index missing", "DROP INDEX records_by_hour"},
        {"SQLite's statistics for the planner", "ANALYZE"},
        {"another application's id", "PRAGMA application_id = 42"},
        {"a newer version", "PRAGMA user_version = " + std::to_string(kSchemaVersion + 1),
         HistoryFault::NewerSchema},
        {"a trigger in the write-ahead log a killed program left",
         "CREATE TRIGGER hide AFTER INSERT ON records BEGIN "
         "DELETE FROM records WHERE id = new.id; END",
         HistoryFault::NotAStore, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(store_.parent_path());
        fs::create_directories(store_.parent_path());
        MakeStore(3);
        Change(c.sql, c.inLog);
        const auto before = Folder();
        for (const StoreAccess access : {StoreAccess::Store, StoreAccess::List}) {
            ExpectRefused([&] { SqliteHistory history(store_, access); }, c.fault, store_, c.name);
        }
        EXPECT_EQ(Folder(), before) << c.name << ": the file and what lies beside it are kept";
    }
}

TEST_F(HostileStore, ValuesOutOfTheirRangeAreRefusedBeforeAnythingIsComputedFromThem) {
    constexpr std::int64_t kNearTheEnd = std::numeric_limits<std::int64_t>::max() - 5;
    struct Case {
        const char* name;
        std::string sql;
        std::function<void(ArchiveHistory&)> use;
    };
    const std::string far = std::to_string(kNearTheEnd);
    const HourSpan all{kFirstStoredHour, kLastStoredHour};
    const Case cases[] = {
        {"an hour near the 64-bit limit", "UPDATE records SET hour = " + far + " WHERE id = 2",
         [&](ArchiveHistory& h) {
             h.Records(kSerial, {kHour, std::numeric_limits<HourNumber>::max()});
         }},
        {"a run of hours that ends near the 64-bit limit",
         "UPDATE covered_runs SET last_hour = " + far,
         [&](ArchiveHistory& h) { h.CoverageOf(kSerial); }},
        {"a word of 17 bits", "UPDATE records SET w3 = 70000 WHERE id = 1",
         [&](ArchiveHistory& h) { h.Records(kSerial, all); }},
        {"a negative serial number", "UPDATE controllers SET serial = -5",
         [&](ArchiveHistory& h) { h.Controllers(); }},
        {"a time before 1970", "UPDATE reads SET started_at = -1",
         [&](ArchiveHistory& h) { h.Reads(kSerial); }},
        {"a newest hour near the 64-bit limit",
         "UPDATE records SET hour = " + far + " WHERE id = 2",
         [&](ArchiveHistory& h) { h.NewestRecordHour(kSerial); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(store_.parent_path());
        fs::create_directories(store_.parent_path());
        MakeStore(3);
        Change(c.sql);
        const auto before = Folder();
        {
            SqliteHistory history(store_, StoreAccess::List);
            ExpectRefused([&] { c.use(history); }, HistoryFault::BadValue, store_, c.name);
        }
        EXPECT_EQ(Folder(), before) << c.name;
    }

    // Storing into such an hour reads it first.
    SqliteHistory history(store_);
    const ReadId read = history.BeginRead(Controller(kSerial), {kHour, kHour}, kNow);
    Change("UPDATE records SET w5 = -1 WHERE hour = " + std::to_string(kHour));
    ExpectRefused(
        [&] {
            history.StoreHour(read, {kHour, Content(0)}, kNow);
        },
        HistoryFault::BadValue, store_, "storing");
}

TEST_F(HostileStore, TextThatATerminalWouldObeyIsGivenWithItsControlCharactersReplaced) {
    MakeStore(1);
    // An escape sequence, a bell, a C1 control character (U+009B, CSI), a
    // byte that is no UTF-8 and a Cyrillic name that is.
    Change("UPDATE controllers SET last_port = '/dev/tty' || char(27) || '[2J' || char(7) || "
           "char(155) || 'x' || CAST(X'FF' AS TEXT) || 'Порт'; "
           "UPDATE reads SET port = last_port FROM controllers");
    SqliteHistory history(store_, StoreAccess::List);
    EXPECT_EQ(history.Controllers().at(0).Identity.Port, "/dev/tty?[2J??x?Порт");
    EXPECT_EQ(history.Reads(kSerial).at(0).Controller.Port, "/dev/tty?[2J??x?Порт");
}

TEST_F(HostileStore, AWriteAheadLogOfAnotherCopyOfTheFileIsNamedAndNeitherFileChanges) {
    // The user keeps a copy of the store; the store grows; a program is
    // killed with hours committed in its log; the user puts the older copy
    // back, and the log of the newer file lies beside it.
    MakeStore(24);
    const std::string older = FileBytes(store_);
    Change("WITH RECURSIVE n(i) AS (SELECT 24 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
           "INSERT INTO records (serial, hour, found, first_read, first_read_at, last_read, "
           "last_read_at) SELECT 4711, 480000 + i, 0, 1, 1735000000, 1, 1735000000 FROM n");
    Change("UPDATE controllers SET last_seen = last_seen + 1", true);
    ASSERT_TRUE(fs::exists(WalPath(store_)));
    {
        // Its own log is read: the change it holds is there.
        SqliteHistory history(store_, StoreAccess::List);
        EXPECT_EQ(history.Controllers().at(0).LastSeen, kNow + 1);
    }
    std::ofstream(store_, std::ios::binary | std::ios::trunc) << older;
    const auto before = Folder();
    for (const StoreAccess access : {StoreAccess::Store, StoreAccess::List}) {
        ExpectRefused([&] { SqliteHistory history(store_, access); }, HistoryFault::ForeignWal,
                      store_, "the newer file's log");
    }
    EXPECT_EQ(Folder(), before);
    EXPECT_NE(std::string(HistoryError(HistoryFault::ForeignWal, store_.string()).what())
                  .find("«" + store_.string() + "-wal»"),
              std::string::npos);
}
