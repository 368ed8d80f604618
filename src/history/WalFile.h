#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kt41::history {

// What SQLite would take from a write-ahead log (the "-wal" file beside a
// database): the frames of its committed transactions, those whose salts
// match its header and whose running checksums hold.
struct WalContent {
    std::uint32_t PageSize = 0;       // 0: no valid header
    std::uint32_t DatabasePages = 0;  // the database's size after the last
                                      // committed transaction (0: none)
    std::vector<std::uint32_t> Pages; // pages the committed frames hold, rising
};

// Reads the log `wal` (only reads it; a missing or short file has nothing).
WalContent ReadWal(const std::filesystem::path& wal);

// Whether `wal` can belong to a database file of `fileBytes` bytes in pages
// of `pageSize`: a log grows on top of its file as it was, and every page the
// log's database has beyond the end of the file was made by the log's own
// transactions, so the log holds it. A log of another (larger, newer) copy of
// the file names pages this file lacks and the log does not hold: reading the
// two together would read pages that are not there. A log without a
// committed transaction belongs to any file.
bool WalFits(const WalContent& wal, std::uint64_t fileBytes, std::uint32_t pageSize);

} // namespace kt41::history
