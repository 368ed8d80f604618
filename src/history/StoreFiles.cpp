#include "StoreFiles.h"

#include "SqliteConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <system_error>

namespace kt41::history {

namespace fs = std::filesystem;

namespace {

// The bytes SQLite locks on a Unix system (its os_unix.c): one at 1 GiB for a
// writer about to commit, the next for a writer that has begun, then 510
// bytes of which each reader locks all for reading.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// The SQLite file header's fields (its file format).
constexpr std::size_t kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";

std::uint32_t BigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

bool Exists(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

} // namespace

fs::path WalPath(const fs::path& file) {
    return WithSuffix(file, "-wal");
}

fs::path ShmPath(const fs::path& file) {
    return WithSuffix(file, "-shm");
}

fs::path JournalPath(const fs::path& file) {
    return WithSuffix(file, "-journal");
}

SideFiles SideFilesOf(const fs::path& file) {
    return {Exists(WalPath(file)), Exists(ShmPath(file)), Exists(JournalPath(file))};
}

std::optional<FileHeader> ReadFileHeader(const fs::path& file) {
    if (OpenInThisProcess(file)) {
        return std::nullopt;
    }
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::array<unsigned char, kHeaderBytes> header{};
    const bool statted = fstat(fd, &status) == 0;
    const ssize_t read = statted ? pread(fd, header.data(), header.size(), 0) : -1;
    close(fd);
    if (read < 0) {
        return std::nullopt;
    }
    FileHeader result;
    result.Bytes = std::uint64_t(status.st_size);
    if (std::size_t(read) < kHeaderBytes || std::memcmp(header.data(), kMagic, 16) != 0) {
        return result;
    }
    result.Sqlite = true;
    const std::uint32_t size = std::uint32_t(header[16]) << 8 | header[17];
    result.PageSize = size == 1 ? 65536 : size;
    // The size in the header counts only when the change counter (24) and
    // the "version valid for" number (92) agree: an older program may have
    // written the file without keeping it.
    if (BigEndian(&header[24]) == BigEndian(&header[92])) {
        result.Pages = BigEndian(&header[28]);
    }
    return result;
}

std::unique_ptr<FileLock> FileLock::TryTake(const fs::path& file, Kind kind) {
    if (OpenInThisProcess(file)) {
        return nullptr;
    }
    const bool exclusive = kind == Kind::Exclusive;
    const int fd = open(file.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    // A lock of the open file, not of the process: it conflicts with every
    // other program's (and this process's) SQLite locks alike.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = exclusive ? kPendingByte : kSharedFirst;
    lock.l_len = exclusive ? kSharedFirst + kSharedSize - kPendingByte : kSharedSize;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    close(descriptor_);
}

void RemoveMadeSideFiles(const fs::path& file, const SideFiles& before) {
    const SideFiles now = SideFilesOf(file);
    const bool madeWal = now.Wal && !before.Wal;
    const bool madeShm = now.Shm && !before.Shm;
    if (!madeWal && !madeShm) {
        return;
    }
    // With the lock SQLite's last connection takes, no program has the file
    // open, and none can open it until the lock goes: the files beside it
    // are nobody's.
    const std::unique_ptr<FileLock> alone = FileLock::TryTake(file, FileLock::Kind::Exclusive);
    if (!alone) {
        return;
    }
    std::error_code ignored;
    if (madeWal && fs::file_size(WalPath(file), ignored) == 0) {
        fs::remove(WalPath(file), ignored);
    }
    if (madeShm) {
        fs::remove(ShmPath(file), ignored);
    }
}

} // namespace kt41::history
