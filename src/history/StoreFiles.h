#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

// The files of a store on the disk, looked at without SQLite: the files SQLite
// keeps beside it, the header of the file itself, and locks taken as SQLite
// takes them, so that the program can tell what it may do with a file before
// SQLite touches it, and tidy up after a look that made files beside it.
//
// Nothing here opens a file that a connection of this process has open
// (OpenInThisProcess): closing any descriptor of a file drops every lock the
// process holds on it, SQLite's included.

namespace kt41::history {

std::filesystem::path WalPath(const std::filesystem::path& file);
std::filesystem::path ShmPath(const std::filesystem::path& file);
std::filesystem::path JournalPath(const std::filesystem::path& file);

// Which of SQLite's files lie beside a database file.
struct SideFiles {
    bool Wal = false;     // the write-ahead log, "-wal"
    bool Shm = false;     // its shared index, "-shm"
    bool Journal = false; // a rollback journal, "-journal"
};
SideFiles SideFilesOf(const std::filesystem::path& file);

// What the first 100 bytes of a database file say.
struct FileHeader {
    std::uint64_t Bytes = 0;    // the file's size
    bool Sqlite = false;        // it starts as an SQLite file does
    std::uint32_t PageSize = 0; // its pages' size (Sqlite only)
    std::uint32_t Pages = 0;    // its size in pages as the header states it, 0 when
                                // the header does not vouch for it
};
// The header of `file`; nothing when it cannot be read.
std::optional<FileHeader> ReadFileHeader(const std::filesystem::path& file);

// A lock on a database file as SQLite's own: Shared as every reader holds
// (no program can then copy its write-ahead log into the file or commit in a
// rollback journal), Exclusive as the last connection takes before it removes
// the files beside the database. Held until the object goes.
class FileLock {
public:
    enum class Kind { Shared, Exclusive };
    // The lock when it can be taken at once; nothing when another program
    // holds a lock in the way, or the file cannot be opened for it.
    static std::unique_ptr<FileLock> TryTake(const std::filesystem::path& file, Kind kind);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

// Removes the "-wal" and "-shm" that `before` (taken before a connection was
// opened, the connection since closed) lacked, when no program has the file
// open any more: a look at a file leaves nothing beside it. A log that holds
// anything stays.
void RemoveMadeSideFiles(const std::filesystem::path& file, const SideFiles& before);

} // namespace kt41::history
