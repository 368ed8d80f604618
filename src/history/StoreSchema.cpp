#include "StoreSchema.h"

#include "SqliteConnection.h"

#include <array>
#include <string>

namespace kt41::history {

namespace {

// The steps from each version to the next: kSteps[v] turns version v into
// v + 1. A step, once released, never changes: files of every version exist.
const std::array<const char*, kSchemaVersion> kSteps = {
    // 0 -> 1: controllers, reads and hourly records.
    R"sql(
PRAGMA application_id = 1263809585;
CREATE TABLE controllers (
    serial INTEGER PRIMARY KEY,
    model INTEGER NOT NULL,
    version INTEGER NOT NULL,
    last_port TEXT NOT NULL,
    last_address INTEGER NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL
);
CREATE TABLE reads (
    id INTEGER PRIMARY KEY,
    serial INTEGER NOT NULL REFERENCES controllers (serial),
    model INTEGER NOT NULL,
    version INTEGER NOT NULL,
    port TEXT NOT NULL,
    address INTEGER NOT NULL,
    first_hour INTEGER NOT NULL,
    last_hour INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    ended_at INTEGER,
    state TEXT NOT NULL CHECK (state IN ('running', 'finished', 'stopped')),
    hours INTEGER NOT NULL DEFAULT 0,
    records INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX reads_by_serial ON reads (serial);
CREATE TABLE records (
    id INTEGER PRIMARY KEY,
    serial INTEGER NOT NULL REFERENCES controllers (serial),
    hour INTEGER NOT NULL,
    found INTEGER NOT NULL CHECK (found IN (0, 1)),
    w0 INTEGER, w1 INTEGER, w2 INTEGER, w3 INTEGER, w4 INTEGER, w5 INTEGER,
    w6 INTEGER, w7 INTEGER, w8 INTEGER, w9 INTEGER, w10 INTEGER, w11 INTEGER,
    w12 INTEGER, w13 INTEGER, w14 INTEGER, w15 INTEGER, w16 INTEGER, w17 INTEGER,
    input_type1 INTEGER, input_type2 INTEGER, input_type3 INTEGER, input_type4 INTEGER,
    first_read INTEGER NOT NULL REFERENCES reads (id),
    first_read_at INTEGER NOT NULL,
    last_read INTEGER NOT NULL REFERENCES reads (id),
    last_read_at INTEGER NOT NULL
);
CREATE INDEX records_by_hour ON records (serial, hour);
)sql",
    // 1 -> 2: the count of new hours of a read, and views for reading the
    // file with sqlite3.
    R"sql(
ALTER TABLE reads ADD COLUMN new_hours INTEGER NOT NULL DEFAULT 0;
CREATE VIEW shown_records AS
SELECT serial, hour, strftime('%Y-%m-%d %H:00', hour * 3600, 'unixepoch') AS time, found,
       w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17,
       input_type1, input_type2, input_type3, input_type4,
       first_read_at, last_read, last_read_at, versions
FROM (SELECT *,
             row_number() OVER (PARTITION BY serial, hour
                                ORDER BY last_read DESC, id DESC) AS rank,
             count(*) OVER (PARTITION BY serial, hour) AS versions
      FROM records)
WHERE rank = 1;
CREATE VIEW conflicts AS
SELECT serial, hour, strftime('%Y-%m-%d %H:00', hour * 3600, 'unixepoch') AS time,
       count(*) AS versions
FROM records
WHERE found = 1
GROUP BY serial, hour
HAVING count(*) > 1;
)sql",
};

static_assert(kApplicationId == 1263809585, "the first step writes the id as a number");

} // namespace

StoreKind ClassifyStore(SqliteConnection& connection) {
    const std::int64_t objects = connection.QueryInteger("SELECT count(*) FROM sqlite_schema");
    const std::int64_t application = connection.QueryInteger("PRAGMA application_id");
    const std::int64_t version = connection.QueryInteger("PRAGMA user_version");
    if (objects == 0 && application == 0 && version == 0) {
        return StoreKind::Empty;
    }
    if (application != kApplicationId || version < 1) {
        throw HistoryError(HistoryFault::NotAStore, connection.Path(),
                           "application id " + std::to_string(application) + ", schema version " +
                               std::to_string(version));
    }
    if (version > kSchemaVersion) {
        throw HistoryError(HistoryFault::NewerSchema, connection.Path(),
                           "schema version " + std::to_string(version) + ", this program " +
                               std::to_string(kSchemaVersion));
    }
    return StoreKind::Store;
}

void UpgradeSchema(SqliteConnection& connection) {
    // A store of this version needs nothing, and no write lock either (which
    // would wait for another program's transaction).
    if (ClassifyStore(connection) == StoreKind::Store &&
        connection.QueryInteger("PRAGMA user_version") == kSchemaVersion) {
        return;
    }
    WriteTransaction transaction(connection);
    // Looked at again under the write lock: another program may have made or
    // upgraded the file since it was checked.
    ClassifyStore(connection);
    const auto version = int(connection.QueryInteger("PRAGMA user_version"));
    if (version == kSchemaVersion) {
        return;
    }
    for (int step = version; step < kSchemaVersion; ++step) {
        connection.Execute(kSteps[std::size_t(step)]);
    }
    connection.Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.Commit();
}

} // namespace kt41::history
