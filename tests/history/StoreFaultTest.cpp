#include "HistoryFixture.h"

#include "config_file/ChildProcess.h"
#include "history/StoreFiles.h"
#include "history/StoreSchema.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::DamageAPageOf;
using kt41::testing::FileBytes;
using kt41::testing::IntegrityCheck;
using kt41::testing::ReadOnlyFile;

namespace fs = std::filesystem;

namespace {

class StoreFault : public kt41::testing::HistoryFixture {};

constexpr SerialNumber kSerial = 4711;
constexpr HourNumber kHour = 480000;
constexpr UnixTime kNow = 1735000000;

// A store holding `hours` hours of one read, closed again; the read is
// ended unless `leftRunning` (its program was killed).
void MakeStore(const fs::path& file, int hours, bool leftRunning = false) {
    SqliteHistory history(file);
    const ReadId read = history.BeginRead(Controller(kSerial), {kHour, kHour + hours - 1}, kNow);
    for (int h = 0; h < hours; ++h) {
        history.StoreHour(read, {kHour + h, Content(h)}, kNow);
    }
    if (!leftRunning) {
        history.EndRead(read, ReadEnd::Finished, kNow);
    }
}

// Another `rows` hours of records in one transaction, so that the records
// take many pages (their summaries are not kept: what is measured here is the
// file).
void AddRecordRows(const fs::path& file, int rows) {
    SqliteConnection db(file, SqliteConnection::Mode::ReadWrite);
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(rows) +
               ") INSERT INTO records (serial, hour, found, w0, w1, w2, first_read, "
               "first_read_at, last_read, last_read_at) SELECT 4711, 490000 + i, 1, i, i, i, 1, "
               "1735000000, 1, 1735000000 FROM n");
}

// A child process that holds the store's write lock, as another program in
// the middle of a long transaction does, until the object goes.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release[1]);
            SqliteConnection db(file, SqliteConnection::Mode::ReadWrite);
            db.Execute("BEGIN IMMEDIATE");
            char byte = 1;
            const bool told = write(ready[1], &byte, 1) == 1;
            // Held until the parent closes its end.
            while (told && read(release[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the lock is taken";
        close(ready[0]);
    }
    ~LockHolder() {
        close(release_);
        int status = 0;
        waitpid(child_, &status, 0);
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
};

} // namespace

TEST_F(StoreFault, AFileThatIsNoSoundStoreIsRefusedInRussianAndKeptByteForByte) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        HistoryFault fault;
    };
    const Case cases[] = {
        {"a text file",
         [](const fs::path& file) {
             std::ofstream(file) << "Дата;Час;Т1\n05.03.22;07;61.5\n" << std::string(5000, 'x');
         },
         HistoryFault::NotAStore},
        {"another program's SQLite file",
         [](const fs::path& file) {
             SqliteConnection db(file, SqliteConnection::Mode::Create);
             db.Execute("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')");
         },
         HistoryFault::NotAStore},
        {"a store of a newer program",
         [](const fs::path& file) {
             MakeStore(file, 10);
             SqliteConnection db(file, SqliteConnection::Mode::ReadWrite);
             db.Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion + 1));
         },
         HistoryFault::NewerSchema},
        {"a store cut short",
         [](const fs::path& file) {
             MakeStore(file, 3);
             AddRecordRows(file, 3000);
             fs::resize_file(file, fs::file_size(file) / 2);
         },
         HistoryFault::Damaged},
    };
    for (const Case& c : cases) {
        fs::remove_all(store_.parent_path());
        fs::create_directories(store_.parent_path());
        c.make(store_);
        const std::string before = FileBytes(store_);
        for (const StoreAccess access : {StoreAccess::Store, StoreAccess::List}) {
            try {
                SqliteHistory history(store_, access);
                ADD_FAILURE() << c.name << ": opened";
            } catch (const HistoryError& error) {
                EXPECT_EQ(error.Fault(), c.fault) << c.name << ": " << error.Detail();
                const std::string text = error.what();
                EXPECT_NE(text.find("«" + store_.string() + "»"), std::string::npos) << text;
                EXPECT_NE(text.find("его не изменяет"), std::string::npos) << text;
            }
        }
        EXPECT_EQ(FileBytes(store_), before) << c.name;
        EXPECT_FALSE(fs::exists(WalPath(store_))) << c.name;
        EXPECT_FALSE(fs::exists(ShmPath(store_))) << c.name;
    }
}

TEST_F(StoreFault, TheWholeCheckFindsADamagedPageAndNamesItsTable) {
    for (const std::string table : {"records", "reads", "controllers"}) {
        fs::remove_all(store_.parent_path());
        fs::create_directories(store_.parent_path());
        MakeStore(store_, 3);
        AddRecordRows(store_, 2000);
        {
            SqliteHistory sound(store_, StoreAccess::List);
            EXPECT_TRUE(sound.CheckIntegrity().Sound()) << table;
        }
        DamageAPageOf(store_, table);
        // Opening reads no page of the tables: the damage shows in the check.
        SqliteHistory history(store_, StoreAccess::List);
        EXPECT_EQ(history.CheckIntegrity().DamagedTables, std::vector<std::string>{table});
    }
}

TEST_F(StoreFault, AReadLeftRunningIsCheckedOnceBeforeTheStoreIsWrittenAgain) {
    std::vector<StoreEvent> events;
    const StoreProgress progress = [&](const StoreEvent& event) { events.push_back(event); };
    MakeStore(store_, 3, true);
    {
        SqliteHistory history(store_, StoreAccess::Store, progress);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].What, StoreEvent::Kind::Check);
        EXPECT_EQ(events[0].Done, 0) << "said before it starts";
        EXPECT_EQ(events[1].Done, 1);
        // The store is used as ever.
        const ReadId read = history.BeginRead(Controller(kSerial), {kHour + 3, kHour + 3}, kNow);
        EXPECT_EQ(history.StoreHour(read, {kHour + 3, Content(3)}, kNow), StoreOutcome::New);
        history.EndRead(read, ReadEnd::Finished, kNow);
    }
    events.clear();
    { SqliteHistory again(store_, StoreAccess::Store, progress); }
    EXPECT_TRUE(events.empty()) << "once";

    // A read left running in a store that has been damaged since: refused
    // before anything is written. A listing writes nothing and is let be.
    fs::remove_all(store_.parent_path());
    fs::create_directories(store_.parent_path());
    MakeStore(store_, 3, true);
    AddRecordRows(store_, 2000);
    DamageAPageOf(store_, "records");
    const std::string before = FileBytes(store_);
    try {
        SqliteHistory history(store_);
        ADD_FAILURE() << "opened";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.Fault(), HistoryFault::Damaged) << error.Detail();
    }
    EXPECT_EQ(FileBytes(store_), before);
    EXPECT_FALSE(fs::exists(WalPath(store_)));
    SqliteHistory listing(store_, StoreAccess::List);
    EXPECT_EQ(listing.Controllers().size(), 1u);
}

namespace {

// Opening the store for storing is refused with `fault`; it is listed all the
// same.
void ExpectRefusedForStoringOnly(const fs::path& store, HistoryFault fault) {
    try {
        SqliteHistory history(store);
        ADD_FAILURE() << "opened for storing";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.Fault(), fault) << error.Detail();
    }
    SqliteHistory listing(store, StoreAccess::List);
    EXPECT_EQ(listing.Records(kSerial, {kHour, kHour + 2}).size(), 3u);
}

} // namespace

TEST_F(StoreFault, AReadOnlyStoreIsRefusedForStoringUnchangedAndStillListed) {
    fs::create_directories(store_.parent_path());
    MakeStore(store_, 3);
    const std::string before = FileBytes(store_);
    {
        const ReadOnlyFile readOnly(store_);
        if (!readOnly.Effective()) {
            GTEST_SKIP() << "this user may write the file whatever its permissions say";
        }
        ExpectRefusedForStoringOnly(store_, HistoryFault::NoPermission);
    }
    EXPECT_EQ(FileBytes(store_), before);
    EXPECT_FALSE(fs::exists(WalPath(store_)));
    EXPECT_FALSE(fs::exists(ShmPath(store_)));
}

TEST_F(StoreFault, AStoreAnotherProgramHoldsLockedIsWaitedForThenNamed) {
    fs::create_directories(store_.parent_path());
    MakeStore(store_, 3);
    const std::string before = FileBytes(store_);
    {
        const LockHolder another(store_);
        ExpectRefusedForStoringOnly(store_, HistoryFault::Busy);
    }
    EXPECT_EQ(FileBytes(store_), before);
}

TEST_F(StoreFault, TwoProgramsMakingOneNewStoreAtOnceBothStore) {
    for (int round = 0; round < 20; ++round) {
        const fs::path folder = folder_ / ("round" + std::to_string(round));
        const fs::path store = folder / "kt41-config" / "archive.sqlite";
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (const SerialNumber serial : {SerialNumber(1), SerialNumber(2)}) {
            const pid_t child = fork();
            if (child == 0) {
                close(go[1]);
                char byte = 0;
                const bool started = read(go[0], &byte, 1) == 0; // both start together
                try {
                    SqliteHistory history(store);
                    const ReadId r = history.BeginRead(Controller(serial), {kHour, kHour}, kNow);
                    history.StoreHour(r, {kHour, Content(int(serial))}, kNow);
                    history.EndRead(r, ReadEnd::Finished, kNow);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "round %d, program %u: %s\n", round, serial, error.what());
                    _exit(1);
                }
                _exit(started ? 0 : 2);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        SqliteHistory history(store, StoreAccess::List);
        EXPECT_EQ(history.Controllers().size(), 2u) << "round " << round;
    }
}

// A child stores hour after hour and notes each hour once its call has
// returned; it is killed at one system call after another of its run: while
// it makes the store, while it stores, and while it closes the store (when
// the write-ahead log is copied into the file). Each time the store must
// open again, pass SQLite's integrity check, and hold every hour the child
// noted, in order, plus at most the one committed but not yet noted.
TEST_F(StoreFault, AKilledWriterLeavesASoundStoreWithEveryCommittedHour) {
    constexpr int kHours = 40;
    // Runs the child, killed at its killAt-th system call; true when it ended
    // on its own before that.
    const auto run = [&](int killAt) {
        const fs::path folder = folder_ / "kill";
        const fs::path store = folder / "archive.sqlite";
        const fs::path noted = folder / "noted";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto writer = [&](std::string&) {
            const int fd = open(noted.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            try {
                SqliteHistory history(store);
                const ReadId read =
                    history.BeginRead(Controller(kSerial), {kHour, kHour + kHours - 1}, kNow);
                for (int h = 0; h < kHours; ++h) {
                    history.StoreHour(read, {kHour + h, Content(h)}, kNow + h);
                    const std::string line = std::to_string(h) + "\n";
                    if (write(fd, line.data(), line.size()) != ssize_t(line.size())) {
                        return 2;
                    }
                }
                history.EndRead(read, ReadEnd::Finished, kNow + kHours);
            } catch (...) {
                return 1;
            }
            return 0;
        };
        const kt41::testing::ChildEnd end = kt41::testing::RunInChild(writer, killAt);
        if (!end.Traced) {
            return true;
        }
        const bool completed = end.Exited && end.ExitStatus == 0;
        EXPECT_TRUE(completed || end.Signal == SIGKILL) << "kill at " << killAt;

        int notedHours = 0;
        std::istringstream lines(FileBytes(noted));
        for (int h; lines >> h; ++notedHours) {
            EXPECT_EQ(h, notedHours);
        }
        SqliteHistory history(store);
        EXPECT_EQ(IntegrityCheck(store), "ok") << "kill at " << killAt;
        const std::vector<StoredHour> stored =
            history.Records(kSerial, {kHour, kHour + kHours - 1});
        EXPECT_GE(int(stored.size()), notedHours) << "kill at " << killAt;
        EXPECT_LE(int(stored.size()), notedHours + 1) << "kill at " << killAt;
        for (std::size_t h = 0; h < stored.size(); ++h) {
            EXPECT_EQ(stored[h].Entry, (ArchiveHour{kHour + HourNumber(h), Content(int(h))}))
                << "kill at " << killAt;
        }
        const std::vector<ReadSummary> reads = history.Reads(kSerial);
        if (!reads.empty()) {
            EXPECT_EQ(reads[0].Hours, int(stored.size())) << "kill at " << killAt;
        }
        return completed;
    };
    // Densely while the store is made, then every few dozen calls until the
    // child gets through; then densely over its last calls, the closing.
    int completedAt = 0;
    for (int killAt = 1; completedAt == 0; killAt += killAt < 250 ? 20 : 60) {
        ASSERT_LT(killAt, 100000) << "the child never ends";
        if (run(killAt)) {
            completedAt = killAt;
        }
    }
    for (int killAt = std::max(1, completedAt - 80); killAt < completedAt; killAt += 5) {
        run(killAt);
    }
}
