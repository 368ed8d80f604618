#include "StoreOpening.h"

#include "StoreIntegrity.h"
#include "StoreSchema.h"
#include "WalFile.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace kt41::history {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How long to wait before trying again to open a store another program has
// locked in a way SQLite does not wait for itself (while it makes or
// recovers the file).
constexpr std::chrono::milliseconds kRetryPause{25};

// How fast the store upgrades and checks a file, for the time a user is told
// to expect: kt41-history-bench's store of 836 MB took 1.8 s to upgrade and
// 8.6 s to check with the file in the system's cache; a file read from the
// disk takes longer, so the figures are rounded down.
constexpr double kUpgradeBytesPerSecond = 100e6;
constexpr double kCheckBytesPerSecond = 80e6;

// Whether the store's file exists; what is there must be a regular file.
bool StoreFileExists(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw HistoryError(HistoryFaultOfErrno(error.value()), file.string(), error.message());
    }
    if (!fs::exists(status)) {
        return false;
    }
    if (!fs::is_regular_file(status)) {
        throw HistoryError(HistoryFault::NotAStore, file.string(), "not a regular file");
    }
    return true;
}

StoreIdentity Identify(SqliteConnection& connection) {
    const ReadTransaction moment(connection);
    return IdentifyStore(connection);
}

// A file nobody has open and that has nothing beside it, looked at as it lies
// on the disk, under the lock every reader holds: no program can write into
// the file meanwhile, and nothing is made beside it.
struct FileAtRest {
    std::unique_ptr<FileLock> Lock;
    std::unique_ptr<SqliteConnection> Connection;
    StoreIdentity Identity;
};

std::optional<FileAtRest> LookAtRest(const fs::path& file, const SideFiles& beside) {
    if (beside.Wal || beside.Journal || OpenInThisProcess(file)) {
        return std::nullopt;
    }
    FileAtRest rest;
    rest.Lock = FileLock::TryTake(file, FileLock::Kind::Shared);
    if (!rest.Lock) {
        return std::nullopt; // a program commits right now: SQLite's own way then
    }
    // A file cut short has fewer pages than its header states.
    if (const std::optional<FileHeader> header = ReadFileHeader(file);
        header && header->Sqlite &&
        header->Bytes < std::uint64_t(header->Pages) * header->PageSize) {
        throw HistoryError(HistoryFault::Damaged, file.string(),
                           "file of " + std::to_string(header->Bytes) + " bytes, header states " +
                               std::to_string(header->Pages) + " pages");
    }
    rest.Connection = std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::Snapshot);
    rest.Identity = IdentifyStore(*rest.Connection);
    return rest;
}

// Refuses a write-ahead log beside the file that cannot be its own. A log that
// a connection of this process uses is its own.
void CheckWal(const fs::path& file) {
    if (OpenInThisProcess(file)) {
        return;
    }
    // The log first, then the file's size: a checkpoint only ever makes the
    // file larger before the log starts over.
    const WalContent wal = ReadWal(WalPath(file));
    if (wal.DatabasePages == 0) {
        return;
    }
    const std::optional<FileHeader> header = ReadFileHeader(file);
    const std::uint64_t bytes = header ? header->Bytes : 0;
    const std::uint32_t pageSize = header && header->Sqlite ? header->PageSize : wal.PageSize;
    if (!WalFits(wal, bytes, pageSize)) {
        throw HistoryError(HistoryFault::ForeignWal, file.string(),
                           "the log's database has " + std::to_string(wal.DatabasePages) +
                               " pages, the file " + std::to_string(bytes) + " bytes");
    }
}

std::uint64_t FileBytes(const fs::path& file) {
    std::error_code ignored;
    const std::uintmax_t bytes = fs::file_size(file, ignored);
    return ignored ? 0 : std::uint64_t(bytes);
}

// Makes ready for storing the store `connection` has open: the write-ahead
// log with a synced commit, the integrity check after a read left running,
// the schema brought up to date. The one write lock taken also proves that no
// other program holds the file beyond the busy timeout. Returns the version.
int PrepareForStoring(SqliteConnection& connection, const fs::path& file,
                      const StoreProgress& progress) {
    const StoreIdentity seen = Identify(connection);

    std::optional<ReadId> running;
    if (!seen.Empty) {
        running = UncheckedRunningRead(connection, seen.Version);
    }
    if (running) {
        const std::uint64_t bytes = FileBytes(file);
        StoreEvent check{StoreEvent::Kind::Check,
                         seen.Version,
                         seen.Version,
                         bytes,
                         double(bytes) / kCheckBytesPerSecond,
                         0};
        if (progress) {
            progress(check);
        }
        const IntegrityReport report = CheckIntegrity(connection);
        if (!report.Sound()) {
            std::string tables;
            for (const std::string& table : report.DamagedTables) {
                tables += " " + (table.empty() ? std::string("(file)") : table);
            }
            throw HistoryError(HistoryFault::Damaged, file.string(), "integrity check:" + tables);
        }
        check.Done = 1;
        if (progress) {
            progress(check);
        }
    }

    // WAL keeps the file readable whatever moment a writer is killed at, and
    // lets readers (another program listing the history) go on during a
    // write; FULL syncs the log at every commit, so that what a commit
    // returned survives a power loss too. Where the file system cannot share
    // the WAL index (some network file systems), the rollback journal with
    // the same synced commit stands in. Switching a file to WAL writes its
    // header, so it comes after the check.
    connection.QueryText("PRAGMA journal_mode = WAL");
    connection.Execute("PRAGMA synchronous = FULL");
    connection.Execute("PRAGMA foreign_keys = ON");

    const bool upgrade = !seen.Empty && seen.Version < kSchemaVersion;
    const std::uint64_t bytes = FileBytes(file);
    StoreEvent upgrading{StoreEvent::Kind::Upgrade,
                         seen.Version,
                         kSchemaVersion,
                         bytes,
                         double(bytes) / kUpgradeBytesPerSecond,
                         0};
    const auto tell = [&](double done) {
        if (upgrade && progress) {
            upgrading.Done = done;
            progress(upgrading);
        }
    };
    tell(0);
    WriteTransaction transaction(connection);
    // Under the write lock, again: another program may have made or brought
    // up to date the file since.
    const StoreIdentity now = IdentifyStore(connection);
    const bool upgraded = now.Empty || now.Version < kSchemaVersion;
    if (upgraded) {
        UpgradeStore(connection, now.Empty ? 0 : now.Version, tell);
    }
    if (running) {
        MarkRunningReadsChecked(connection, *running);
    }
    transaction.Commit();
    if (upgraded && !now.Empty) {
        // The upgrade's pages into the file at once, rather than with the
        // next checkpoint (a reader in the way only defers it).
        connection.QueryInteger("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    tell(1);
    return kSchemaVersion;
}

// Opens `file` as `mode` until it is no longer busy, within the busy timeout:
// SQLite waits for most locks itself, but not for every one while another
// program makes or recovers a file. `prepare` checks the connection and
// returns the store's version. A failure that is not the store's being busy,
// or busy too long, removes what the attempt made beside the file and passes
// on.
template <typename Prepare>
OpenedStore OpenUntilNotBusy(const fs::path& file, SqliteConnection::Mode mode,
                             const SideFiles& before, bool existed, Prepare prepare) {
    const bool listing = mode == SqliteConnection::Mode::ReadOnly;
    const Clock::time_point deadline = Clock::now() + kBusyTimeout;
    for (;;) {
        std::unique_ptr<SqliteConnection> connection;
        try {
            connection = std::make_unique<SqliteConnection>(file, mode);
            const int version = prepare(*connection);
            return {std::move(connection), nullptr, version,
                    listing ? std::optional(before) : std::nullopt};
        } catch (const HistoryError& error) {
            connection.reset();
            if (error.Fault() == HistoryFault::Busy && Clock::now() < deadline) {
                std::this_thread::sleep_for(kRetryPause);
                continue;
            }
            if (existed) {
                RemoveMadeSideFiles(file, before);
            }
            throw;
        }
    }
}

} // namespace

OpenedStore OpenStoreForStoring(const fs::path& file, const StoreProgress& progress) {
    const bool exists = StoreFileExists(file);
    if (exists && access(file.c_str(), W_OK) != 0) {
        const int error = errno;
        throw HistoryError(HistoryFaultOfErrno(error), file.string(),
                           std::system_category().message(error));
    }
    if (!exists && file.has_parent_path()) {
        std::error_code error;
        fs::create_directories(file.parent_path(), error);
        if (error) {
            throw HistoryError(HistoryFaultOfErrno(error.value()), file.string(), error.message());
        }
    }
    const SideFiles before = SideFilesOf(file);
    if (exists) {
        LookAtRest(file, before); // refuses a file at rest that is not a store
        if (before.Wal) {
            CheckWal(file);
        }
    }
    return OpenUntilNotBusy(
        file, SqliteConnection::Mode::Create, before, exists, [&](SqliteConnection& connection) {
            // A file refused keeps its log as it is.
            connection.CheckpointOnClose(false);
            if (connection.ReadOnlyFile()) {
                throw HistoryError(HistoryFault::NoPermission, file.string(), "opened read-only");
            }
            const int version = PrepareForStoring(connection, file, progress);
            connection.CheckpointOnClose(true);
            return version;
        });
}

OpenedStore OpenStoreForListing(const fs::path& file) {
    const auto listable = [&](const StoreIdentity& identity) {
        if (identity.Empty) {
            throw HistoryError(HistoryFault::NoStore, file.string(), "empty file");
        }
        if (identity.Version < kOldestListedVersion) {
            throw HistoryError(HistoryFault::OlderSchema, file.string(),
                               "schema version " + std::to_string(identity.Version));
        }
        return identity.Version;
    };
    if (!StoreFileExists(file)) {
        throw HistoryError(HistoryFault::NoStore, file.string(), "no file");
    }
    const SideFiles before = SideFilesOf(file);
    if (std::optional<FileAtRest> rest = LookAtRest(file, before)) {
        const int version = listable(rest->Identity);
        return {std::move(rest->Connection), std::move(rest->Lock), version, std::nullopt};
    }
    if (before.Wal) {
        CheckWal(file);
    }
    return OpenUntilNotBusy(
        file, SqliteConnection::Mode::ReadOnly, before, true,
        [&](SqliteConnection& connection) { return listable(Identify(connection)); });
}

void CloseStore(OpenedStore& store) {
    if (!store.Connection) {
        return;
    }
    const fs::path file = store.Connection->Path();
    store.Connection.reset();
    store.ReaderLock.reset();
    if (store.TidyOnClose) {
        RemoveMadeSideFiles(file, *store.TidyOnClose);
    }
}

} // namespace kt41::history
