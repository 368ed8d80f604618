#pragma once

#include "StoreOptions.h"

#include <cstdint>

namespace kt41::history {

class PostgresConnection;

// A database's history tables, by the row of its store_version table and the
// tables and views of the connection's current schema.
struct PostgresStoreIdentity {
    bool Empty = false; // no table or view at all: a history not made yet
    int Version = 0;    // else the schema version of the history
};

// Tells a history from an empty database from anything else: NotAStore for a
// database with other tables (or a history's tables with others beside
// them), NewerSchema for a later version. Reads nothing but the catalogue
// and the version row.
PostgresStoreIdentity IdentifyPostgresStore(PostgresConnection& connection);

// Makes the history's tables in an empty database, or brings an older one up
// to kSchemaVersion, in one transaction under a lock of the database, so
// that programs opening it at once make it once; a database already up to
// date is left alone. Refuses, unchanged, what IdentifyPostgresStore refuses.
// `progress` hears of an upgrade. Returns the version found (0: made now).
int PreparePostgresStore(PostgresConnection& connection, const StoreProgress& progress);

// Makes the tables of `version` (1..kSchemaVersion) in an empty database, as
// that version's program made them: for the tests of upgrades.
void MakePostgresSchemaOfVersion(PostgresConnection& connection, int version);

// The key of the database-wide advisory lock that guards the schema; a
// controller's lock is this key plus its serial number (plus one).
inline constexpr std::int64_t kPostgresLockKey = std::int64_t(0x4B543431) << 32;

} // namespace kt41::history
