#pragma once

#include <cstdint>

namespace kt41::history {

class SqliteConnection;

// The schema version this program writes (PRAGMA user_version). Each version
// is reached from the one before by one step of StoreSchema.cpp; a new store
// runs every step from version 0, an older one the steps it lacks, so both end
// with the same tables.
inline constexpr int kSchemaVersion = 2;
// PRAGMA application_id of an archive history file: "KT41" in ASCII.
inline constexpr std::int32_t kApplicationId = 0x4B543431;

// What a file's header and schema say it is.
enum class StoreKind {
    Empty, // an SQLite file without any table (a store not yet made)
    Store, // an archive history of this version or an older one
};

// Tells an archive history from an empty file from anything else, by the
// file's application id, schema version and count of schema objects; raises
// HistoryError (NotAStore, NewerSchema) for a file this program must not
// change.
StoreKind ClassifyStore(SqliteConnection& connection);

// Brings the file to kSchemaVersion in one transaction (creating every table
// in an empty file). Raises HistoryError for a file that is not a store or is
// newer, and leaves it unchanged then.
void UpgradeSchema(SqliteConnection& connection);

} // namespace kt41::history
