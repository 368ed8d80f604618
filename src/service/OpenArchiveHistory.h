#pragma once

#include "history/ArchiveHistory.h"
#include "history/StoreOptions.h"
#include "history/StoreSchema.h"

#include <memory>
#include <string>

namespace kt41::service {

// Where a history is kept, as the user names it: a file's path (UTF-8), or a
// PostgreSQL server's database as a libpq connection URI
// (postgresql://user@host:port/db, without a password: libpq finds it in
// ~/.pgpass); nothing names the user's own file (history::DefaultStorePath).
struct HistoryLocation {
    std::string Named; // what the user named (kt41ctl --store); empty: the default

    // True when the user named the location: a store there that cannot be
    // used ends a command before it starts, where the user's own only leaves
    // a read unstored.
    bool IsNamed() const { return !Named.empty(); }
};

// The one way every front end opens the archive history: the store at
// `where`, for storing (the file, or the tables of an empty database, are
// made when missing and an older one is brought up to date, `progress`
// hearing of it) or for listing (read-only:
// nothing changes, in the file or beside it). Raises history::HistoryError
// when the store cannot be used; its text is for the user, and a store that
// is not the program's is left as it was.
std::unique_ptr<history::ArchiveHistory>
OpenArchiveHistory(const HistoryLocation& where = {},
                   history::StoreAccess access = history::StoreAccess::Store,
                   const history::StoreProgress& progress = {});

// The schema version this program writes, in a file and on a server.
inline constexpr int kHistorySchemaVersion = history::kSchemaVersion;

// Makes the history's tables in the empty database the server location
// names, or brings older ones up to date (`progress` hearing of it); one up
// to date is left alone, and one that is not a history or is newer is
// refused unchanged (history::HistoryError). The version found: 0 when the
// tables were made now.
int PrepareServerHistory(const HistoryLocation& where, const history::StoreProgress& progress = {});

// Tries the company history at a server location, as the settings dialog's
// button does: whether it can be used, and what the user reads about it (how
// many controllers it knows, that its tables will be made at the first push,
// or what failed). Changes nothing.
struct ServerCheck {
    bool Usable = false;
    std::string Text;
};
ServerCheck TryServerHistory(const HistoryLocation& where);

// True when the location names a database on a server.
bool IsServer(const HistoryLocation& where);

// A store is there at `where` (its file exists, or it is on a server):
// opening it for storing would not make one.
bool StoreExists(const HistoryLocation& where);

// The location's text as the user reads it: the path of the file, or the URI.
std::string LocationText(const HistoryLocation& where);

} // namespace kt41::service
