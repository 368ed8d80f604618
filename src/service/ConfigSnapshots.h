#pragma once

#include "HistoryStore.h"
#include "history/HistoryRecords.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt41::device {
class TKT41;
}

namespace kt41::service {

// Configurations kept in the history across visits: every configuration read,
// every write (what was written) and every backup before a write is stored as
// a snapshot of the controller's configuration, as the configuration file
// holds it. The session stores them (Session::SetSnapshotStoring); these are
// the pieces it and the front ends share.

// The computer's user name (the login's), for a snapshot; "?" when the system
// does not tell.
std::string ComputerUserName();

// Where and by whom a snapshot is taken.
struct SnapshotOrigin {
    std::string Port; // the line: a device path or tcp://host:port
    int Address = 0;  // the controller's network address
    std::string User; // the computer's user name
};

// Stores `model`'s configuration in `store` as a snapshot of `kind` taken at
// `when`; the controller is the model's (its identity block). The snapshot's
// number, or nothing with the reason in store.Fault(). Never throws.
std::optional<history::SnapshotId> StoreSnapshot(HistoryStore& store, const device::TKT41& model,
                                                 history::SnapshotKind kind,
                                                 const SnapshotOrigin& origin, std::time_t when);

// Puts a snapshot's configuration into `model`, as opening a configuration
// file does (the model is Reset and holds the snapshot's configuration; on
// false it is left as it was, with the reason in *why).
bool LoadSnapshot(const history::Snapshot& snapshot, device::TKT41& model, std::string* why);

// A stored snapshot as the command line names it: "store:N@latest" (the
// newest of any kind), "store:N@YYYY-MM-DD" (the newest of that local day),
// "store:N#id"; N is the serial number with or without leading zeros.
struct SnapshotReference {
    enum class Pick { Latest, Day, Id };
    history::SerialNumber Serial = 0;
    Pick By = Pick::Latest;
    int Year = 0, Month = 0, Day = 0; // Pick::Day
    history::SnapshotId Id = 0;       // Pick::Id

    bool operator==(const SnapshotReference&) const = default;
};

// True when `operand` names a stored snapshot ("store:..."), well formed or not.
bool NamesSnapshot(std::string_view operand);
// The reference `operand` names; nothing when it is malformed, with the
// reason in *why (Russian, for the user).
std::optional<SnapshotReference> ParseSnapshotReference(std::string_view operand, std::string* why);

// The snapshot the reference picks among the stored ones, with its
// configuration; nothing when there is none (a number of another controller
// counts as none). HistoryError passes on.
std::optional<history::Snapshot> FindSnapshot(const history::ArchiveHistory& history,
                                              const SnapshotReference& reference);

// The kind's text: "чтение", "запись", "копия до записи".
std::string SnapshotKindText(history::SnapshotKind kind);

// A snapshot as `kt41ctl history --configs` lists it and the window's list
// shows it: "#id<TAB>dd.mm.yyyy hh:mm:ss<TAB>kind<TAB>port<TAB>address<TAB>user",
// the time local.
std::string SnapshotLine(const history::SnapshotHeader& header);

} // namespace kt41::service
