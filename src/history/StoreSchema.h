#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt41::history {

class SqliteConnection;

// The schema version this program writes (PRAGMA user_version). Each version
// is reached from the one before by one step of StoreSchema.cpp; a new store
// runs every step from version 0, an older one the steps it lacks, so both end
// with the same tables.
inline constexpr int kSchemaVersion = 4;
// The oldest version a listing reads as it is (it changes nothing, so it
// cannot bring a file up to date).
inline constexpr int kOldestListedVersion = 2;
// PRAGMA application_id of an archive history file: "KT41" in ASCII.
inline constexpr std::int32_t kApplicationId = 0x4B543431;

// One object of a file's schema as sqlite_schema lists it.
struct SchemaObject {
    std::string Type; // table, index, view or trigger
    std::string Name;
    std::string Table;
    std::optional<std::string> Sql; // none for an index SQLite makes itself

    auto operator<=>(const SchemaObject&) const = default;
};

// The schema the program writes for `version` (1..kSchemaVersion): made by
// its steps in a database in memory, once, and sorted by type and name.
const std::vector<SchemaObject>& SchemaOfVersion(int version);

// The schema of a file, sorted as SchemaOfVersion.
std::vector<SchemaObject> SchemaOf(SqliteConnection& connection);

// What a file is, by its application id, schema version and schema.
struct StoreIdentity {
    bool Empty = false; // an SQLite file with nothing in it: a store not made yet
    int Version = 0;    // else the version of the store
};

// Tells a store from an empty file from anything else. A store's schema must
// be exactly the one of its version: every table, index, view and trigger as
// the program writes it, and nothing else. Raises HistoryError: NotAStore for
// another application's file or any other schema, NewerSchema for a later
// version. Reads nothing but the file's header and schema.
StoreIdentity IdentifyStore(SqliteConnection& connection);

// Brings the store from `fromVersion` (0: an empty file) to kSchemaVersion
// inside the caller's write transaction: the steps it lacks, and the summary
// rows a step introduces filled from the records. `progress` hears the share
// done now and then.
void UpgradeStore(SqliteConnection& connection, int fromVersion,
                  const std::function<void(double done)>& progress);

// Makes in an empty file the schema, application id and version the program
// wrote for `version` (1..kSchemaVersion), without filling anything: for the
// tests and the bench, which build files of older versions as those programs
// made them.
void MakeSchemaOfVersion(SqliteConnection& connection, int version);

} // namespace kt41::history
