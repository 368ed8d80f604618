#pragma once

#include "history/SqliteConnection.h"
#include "history/SqliteHistory.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kt41::testing {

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

    std::filesystem::path folder_;
    std::filesystem::path store_;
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

inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What SQLite's full integrity check says of a file ("ok" when sound).
inline std::string IntegrityCheck(const std::filesystem::path& file) {
    history::SqliteConnection connection(file, history::SqliteConnection::Mode::ReadOnly);
    return connection.QueryText("PRAGMA integrity_check");
}

} // namespace kt41::testing
