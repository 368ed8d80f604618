#include "HistoryFixture.h"

#include "config_file/ChildProcess.h"
#include "history/StoreSchema.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <sstream>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::FileBytes;
using kt41::testing::IntegrityCheck;

namespace fs = std::filesystem;

namespace {

class StoreFault : public kt41::testing::HistoryFixture {};

constexpr SerialNumber kSerial = 4711;
constexpr HourNumber kHour = 480000;
constexpr UnixTime kNow = 1735000000;

// A store holding `hours` hours of one read, closed again.
void MakeStore(const fs::path& file, int hours) {
    SqliteHistory history(file);
    const ReadId read = history.BeginRead(Controller(kSerial), {kHour, kHour + hours - 1}, kNow);
    for (int h = 0; h < hours; ++h) {
        history.StoreHour(read, {kHour + h, Content(h)}, kNow);
    }
    history.EndRead(read, ReadEnd::Finished, kNow);
}

void Overwrite(const fs::path& file, std::size_t offset, const std::string& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(offset));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The page size of an SQLite file (header bytes 16 and 17, big-endian).
std::size_t PageSize(const fs::path& file) {
    const std::string header = FileBytes(file).substr(0, 100);
    return std::size_t(std::uint8_t(header[16])) << 8 | std::uint8_t(header[17]);
}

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
        {"a store with a damaged page",
         [](const fs::path& file) {
             MakeStore(file, 2000);
             const std::size_t page = PageSize(file);
             const std::size_t pages = fs::file_size(file) / page;
             Overwrite(file, pages / 2 * page, std::string(12, '\xff'));
         },
         HistoryFault::Damaged},
        {"a store cut short",
         [](const fs::path& file) {
             MakeStore(file, 2000);
             fs::resize_file(file, fs::file_size(file) / 2);
         },
         HistoryFault::Damaged},
    };
    for (const Case& c : cases) {
        fs::remove_all(store_.parent_path());
        fs::create_directories(store_.parent_path());
        c.make(store_);
        const std::string before = FileBytes(store_);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                SqliteHistory history(store_);
                ADD_FAILURE() << c.name << ": opened";
            } catch (const HistoryError& error) {
                EXPECT_EQ(error.Fault(), c.fault) << c.name << ": " << error.Detail();
                const std::string text = error.what();
                EXPECT_NE(text.find("«" + store_.string() + "»"), std::string::npos) << text;
                EXPECT_NE(text.find("его не изменяет"), std::string::npos) << text;
            }
        }
        EXPECT_EQ(FileBytes(store_), before) << c.name;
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
