#pragma once

#include "history/SqliteConnection.h"
#include "history/SqliteHistory.h"
#include "history/StoreFiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kt41::testing {

inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own for each test, with the store's path in it.
class HistoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt41_history_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        store_ = folder_ / "kt41-config" / "archive.sqlite";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // What lies in the store's folder: each file's name with its size and a
    // hash of its bytes, the shared-memory index aside (it is memory SQLite
    // shares, and says nothing of the data).
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(store_.parent_path())) {
            const std::string name = entry.path().filename().string();
            const std::string bytes = FileBytes(entry.path());
            files[name] = name.ends_with("-shm")
                              ? std::string()
                              : std::to_string(bytes.size()) + " bytes, " +
                                    std::to_string(std::hash<std::string>{}(bytes));
        }
        return files;
    }

    std::filesystem::path folder_;
    std::filesystem::path store_;
};

// Overwrites the header of a page that holds rows of `table` (its first
// leaf) in a closed store.
inline void DamageAPageOf(const std::filesystem::path& file, const std::string& table) {
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        history::SqliteConnection db(file, history::SqliteConnection::Mode::ReadOnly);
        history::SqliteStatement leaf(db, "SELECT pageno, pgsize FROM dbstat WHERE name = ?1 "
                                          "AND pagetype = 'leaf' ORDER BY pageno LIMIT 1");
        leaf.Bind(1, table);
        ASSERT_TRUE(leaf.Step()) << table;
        page = leaf.Integer(0);
        pageSize = leaf.Integer(1);
    }
    std::filesystem::remove(history::WalPath(file));
    std::filesystem::remove(history::ShmPath(file));
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff((page - 1) * pageSize));
    out.write(std::string(8, '\xff').data(), 8);
}

// A store's file made read-only for a test: no write permission, and for a
// user who may write any file (root) the file system's immutable mark, where
// the file system has one. Undone when the object goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& file) : file_(file) {
        namespace fs = std::filesystem;
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        immutable_ = geteuid() == 0 &&
                     std::system(("chattr +i '" + file.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~ReadOnlyFile() {
        if (immutable_) {
            const int ignored = std::system(("chattr -i '" + file_.string() + "'").c_str());
            (void)ignored;
        }
        std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether this user cannot write the file now.
    bool Effective() const { return access(file_.c_str(), W_OK) != 0; }

private:
    std::filesystem::path file_;
    bool immutable_ = false;
};

// A record whose words all derive from `seed`, with the given input types.
inline history::RecordContent Content(int seed, history::InputTypes types = {1, 1, 0, 2}) {
    history::RecordContent content;
    for (std::size_t w = 0; w < content.Words.size(); ++w) {
        content.Words[w] = std::uint16_t(seed * 31 + int(w));
    }
    content.Words[2] = std::uint16_t(-25 + seed); // T1 may be below zero
    content.Types = types;
    return content;
}

inline history::ControllerIdentity Controller(history::SerialNumber serial,
                                              const std::string& port = "/dev/ttyUSB0",
                                              int address = 1) {
    return {serial, 4102, 0x0F02, port, address};
}

// What SQLite's full integrity check says of a file ("ok" when sound).
inline std::string IntegrityCheck(const std::filesystem::path& file) {
    history::SqliteConnection connection(file, history::SqliteConnection::Mode::ReadOnly);
    return connection.QueryText("PRAGMA integrity_check");
}

// The summary rows of a store, or the same computed from its records by SQL
// of the test's own: the runs of hours stored per controller and the hours
// with more than one record, each as (serial, hour or first hour, last hour
// or versions), in order.
struct Summaries {
    std::vector<std::array<std::int64_t, 3>> Runs;
    std::vector<std::array<std::int64_t, 3>> Conflicts;

    bool operator==(const Summaries&) const = default;
};

inline std::vector<std::array<std::int64_t, 3>> Triples(history::SqliteConnection& db,
                                                        const std::string& sql) {
    std::vector<std::array<std::int64_t, 3>> rows;
    history::SqliteStatement query(db, sql);
    while (query.Step()) {
        rows.push_back({query.Integer(0), query.Integer(1), query.Integer(2)});
    }
    return rows;
}

inline Summaries SummariesOf(const std::filesystem::path& file) {
    history::SqliteConnection db(file, history::SqliteConnection::Mode::ReadOnly);
    return {Triples(db, "SELECT serial, first_hour, last_hour FROM covered_runs "
                        "ORDER BY serial, first_hour"),
            Triples(db, "SELECT serial, hour, versions FROM conflict_hours ORDER BY serial, hour")};
}

inline Summaries SummariesFromRecords(const std::filesystem::path& file) {
    history::SqliteConnection db(file, history::SqliteConnection::Mode::ReadOnly);
    return {Triples(db,
                    "SELECT serial, min(hour), max(hour) FROM ("
                    "  SELECT serial, hour,"
                    "         hour - row_number() OVER (PARTITION BY serial ORDER BY hour) AS run"
                    "  FROM (SELECT DISTINCT serial, hour FROM records))"
                    "GROUP BY serial, run ORDER BY serial, 2"),
            Triples(db, "SELECT serial, hour, count(*) FROM records WHERE found = 1 "
                        "GROUP BY serial, hour HAVING count(*) > 1 ORDER BY serial, hour")};
}

} // namespace kt41::testing
