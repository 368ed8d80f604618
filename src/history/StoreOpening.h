#pragma once

#include "SqliteConnection.h"
#include "StoreFiles.h"
#include "StoreOptions.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace kt41::history {

// A store file opened and found to be what the program made.
struct OpenedStore {
    std::unique_ptr<SqliteConnection> Connection;
    // A listing of a file nobody had open: the lock every reader holds, kept
    // while the connection reads the file as it lies on the disk.
    std::unique_ptr<FileLock> ReaderLock;
    int Version = 0;
    // A listing through SQLite's own locks: what lay beside the file before
    // it was opened, so that what the listing made there goes when it closes
    // (a store opened for storing leaves that to SQLite).
    std::optional<SideFiles> TidyOnClose;
};

// Opens the store in `file` for storing: makes the file and its folder when
// missing, refuses a file it must not write (not a store of this program, a
// newer or damaged one, a write-ahead log of another file beside it, no
// permission to write, locked by another program beyond the busy timeout),
// runs SQLite's whole integrity check when a read was left running, and
// brings an older store up to date. Every step before the first write reads
// only the header and the schema; a refused file and what lies beside it stay
// as they were.
OpenedStore OpenStoreForStoring(const std::filesystem::path& file, const StoreProgress& progress);

// Opens the store in `file` for listing, read-only: refuses what storing
// refuses, and a file missing or empty (NoStore) or too old to be read as it
// is (OlderSchema). Writes nothing; a file nobody has open is read as it lies
// on the disk, so nothing is made beside it, and what SQLite makes beside a
// file in use goes again with the connection (see CloseStore).
OpenedStore OpenStoreForListing(const std::filesystem::path& file);

// Closes the store's connection; a listing's leaves nothing it made beside
// the file.
void CloseStore(OpenedStore& store);

} // namespace kt41::history
