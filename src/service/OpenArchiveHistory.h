#pragma once

#include "history/ArchiveHistory.h"
#include "history/StoreOptions.h"

#include <memory>
#include <string>

namespace kt41::service {

// Where a history is kept, as the user names it: today a file's path (UTF-8);
// nothing names the user's own file (history::DefaultStorePath). A server's
// address is the next kind of location.
struct HistoryLocation {
    std::string Named; // what the user named (kt41ctl --store); empty: the default

    // True when the user named the location: a store there that cannot be
    // used ends a command before it starts, where the user's own only leaves
    // a read unstored.
    bool IsNamed() const { return !Named.empty(); }
};

// The one way every front end opens the archive history: the store at
// `where`, for storing (the file is made when missing and an older one is
// brought up to date, `progress` hearing of it) or for listing (read-only:
// nothing changes, in the file or beside it). Raises history::HistoryError
// when the store cannot be used; its text is for the user, and a store that
// is not the program's is left as it was.
std::unique_ptr<history::ArchiveHistory>
OpenArchiveHistory(const HistoryLocation& where = {},
                   history::StoreAccess access = history::StoreAccess::Store,
                   const history::StoreProgress& progress = {});

// A store is there at `where` (its file exists): opening it for storing would
// not make one.
bool StoreExists(const HistoryLocation& where);

// The location's text as the user reads it: the path of the file.
std::string LocationText(const HistoryLocation& where);

} // namespace kt41::service
