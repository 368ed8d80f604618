/*
 * Defines the store's schema as a chain of SQL steps and uses that chain two ways: to upgrade a
 * file by running the steps it lacks, and to recognise a file by comparing its sqlite_schema rows
 * with those the same steps produce in an in-memory database. Callers identify a file first and
 * pass the version found to UpgradeStore. UpgradeStore and MakeSchemaOfVersion both end by setting
 * user_version, which IdentifyStore reads back. A step's Fill callback, FillSummaries here, runs
 * right after that step's SQL, in the same transaction.
 */
#include "StoreSchema.h"

#include "HistoryError.h"
#include "SqliteConnection.h"
#include "StoreSummaries.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

namespace kt41::history {

namespace {

// A step from one version to the next: its SQL, and what it fills from the
// rows already stored.
struct Step {
    // Several statements handed whole to one Execute; the CREATE statements' text is what
    // sqlite_schema keeps, so even a change of whitespace makes files already written fail
    // IdentifyStore's comparison.
    const char* Sql;
    // Null when the step has nothing to fill; UpgradeStore always passes it a callable progress.
    void (*Fill)(SqliteConnection& connection, const std::function<void(double)>& progress);
};

// The steps from each version to the next: kSteps[v] turns version v into
// v + 1. A step, once released, never changes: files of every version exist,
// and a file's schema is checked against what the steps make, text for text.
const std::array<Step, kSchemaVersion> kSteps = {{

    // 0 -> 1: controllers, reads and hourly records.
    {R"sql(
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
     nullptr},
    // 1 -> 2: the count of new hours of a read, and views for reading the
    // file with sqlite3.
    {R"sql(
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
     nullptr},
    // 2 -> 3: summaries kept in the same transaction as each hour, so that
    // listing the controllers and the conflicts costs by what is listed, not
    // by the hours stored; and the mark of a read left running that SQLite's
    // integrity check has vouched for since.
    {R"sql(
CREATE TABLE covered_runs (
    serial INTEGER NOT NULL REFERENCES controllers (serial),
    first_hour INTEGER NOT NULL,
    last_hour INTEGER NOT NULL,
    PRIMARY KEY (serial, first_hour)
) WITHOUT ROWID;
CREATE TABLE conflict_hours (
    serial INTEGER NOT NULL REFERENCES controllers (serial),
    hour INTEGER NOT NULL,
    versions INTEGER NOT NULL,
    PRIMARY KEY (serial, hour)
) WITHOUT ROWID;
DROP VIEW conflicts;
CREATE VIEW conflicts AS
SELECT serial, hour, strftime('%Y-%m-%d %H:00', hour * 3600, 'unixepoch') AS time, versions
FROM conflict_hours;
ALTER TABLE reads ADD COLUMN checked INTEGER NOT NULL DEFAULT 0;
CREATE INDEX running_reads ON reads (id) WHERE state = 'running';
)sql",
     FillSummaries},
    // 3 -> 4: the full scales each record was read with, so that a record
    // scales alike whatever configuration the program holds; the
    // configurations read, written and backed up (snapshots); and the site of
    // each controller.
    {R"sql(
ALTER TABLE records ADD COLUMN full_scale1 INTEGER;
ALTER TABLE records ADD COLUMN full_scale2 INTEGER;
ALTER TABLE records ADD COLUMN full_scale3 INTEGER;
ALTER TABLE records ADD COLUMN full_scale4 INTEGER;
DROP VIEW shown_records;
CREATE VIEW shown_records AS
SELECT serial, hour, strftime('%Y-%m-%d %H:00', hour * 3600, 'unixepoch') AS time, found,
       w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17,
       input_type1, input_type2, input_type3, input_type4,
       full_scale1, full_scale2, full_scale3, full_scale4,
       first_read_at, last_read, last_read_at, versions
FROM (SELECT *,
             row_number() OVER (PARTITION BY serial, hour
                                ORDER BY last_read DESC, id DESC) AS rank,
             count(*) OVER (PARTITION BY serial, hour) AS versions
      FROM records)
WHERE rank = 1;
CREATE TABLE snapshots (
    id INTEGER PRIMARY KEY,
    serial INTEGER NOT NULL REFERENCES controllers (serial),
    taken_at INTEGER NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('read', 'written', 'backup')),
    port TEXT NOT NULL,
    address INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    configuration TEXT NOT NULL
);
CREATE INDEX snapshots_by_serial ON snapshots (serial, taken_at);
CREATE TABLE sites (
    serial INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    organisation TEXT NOT NULL
);
)sql",
     nullptr},
}};

static_assert(kApplicationId == 1263809585, "the first step writes the id as a number");

} // namespace

// Reads every row of sqlite_schema, including the indexes SQLite makes itself, whose sql is null,
// and sorts them so that the order SQLite returns rows in plays no part in the comparison.
std::vector<SchemaObject> SchemaOf(SqliteConnection& connection) {
    std::vector<SchemaObject> schema;
    SqliteStatement list(connection, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    while (list.Step()) {
        SchemaObject& object = schema.emplace_back();
        object.Type = list.Text(0);
        object.Name = list.Text(1);
        object.Table = list.Text(2);
        if (!list.IsNull(3)) {
            object.Sql = list.Text(3);
        }
    }
    // Sorted by the defaulted ordering: type first, then name, table and text.
    std::sort(schema.begin(), schema.end());
    return schema;
}

const std::vector<SchemaObject>& SchemaOfVersion(int version) {
    // call_once builds the table once per process, even when several threads ask at the same time.
    static std::once_flag made;
    // Slot v holds the schema after v steps; slot 0 stays empty, the schema of a file with nothing
    // in it.
    static std::array<std::vector<SchemaObject>, kSchemaVersion + 1> schemas;
    std::call_once(made, [] {
        SqliteConnection memory({}, SqliteConnection::Mode::Memory);
        // The steps run in order on one in-memory database, with a snapshot after each: with
        // kSchemaVersion 4 that is four snapshots, in slots 1 to 4.
        for (int step = 0; step < kSchemaVersion; ++step) {
            memory.Execute(kSteps[std::size_t(step)].Sql);
            schemas[std::size_t(step + 1)] = SchemaOf(memory);
        }
    });
    // The clamp makes any int a valid index: -1 gives the empty schema of slot 0, and 9 gives the
    // newest version's schema.
    return schemas.at(std::size_t(std::clamp(version, 0, kSchemaVersion)));
}

StoreIdentity IdentifyStore(SqliteConnection& connection) {
    const std::int64_t application = connection.QueryInteger("PRAGMA application_id");
    const std::int64_t version = connection.QueryInteger("PRAGMA user_version");
    const std::vector<SchemaObject> schema = SchemaOf(connection);
    // Only a file without schema rows, id or version counts as Empty; a file with tables and an id
    // of 0 falls through to the NotAStore check below.
    if (schema.empty() && application == 0 && version == 0) {
        return {true, 0};
    }
    // The id is checked before the version, so another application's file is reported as NotAStore
    // even when its user_version is high.
    if (application != kApplicationId || version < 1) {
        throw HistoryError(HistoryFault::NotAStore, connection.Path(),
                           "application id " + std::to_string(application) + ", schema version " +
                               std::to_string(version));
    }
    // After this, only versions 1..kSchemaVersion reach the comparison, so the clamp in
    // SchemaOfVersion never alters the version used here.
    if (version > kSchemaVersion) {
        throw HistoryError(HistoryFault::NewerSchema, connection.Path(),
                           "schema version " + std::to_string(version) + ", this program " +
                               std::to_string(kSchemaVersion));
    }
    const std::vector<SchemaObject>& expected = SchemaOfVersion(int(version));
    // Any extra object, such as a table or trigger another tool added, and any changed statement
    // text make the file NotAStore; a close match is not enough.
    if (schema != expected) {
        // Name the first object that differs, for the log.
        const auto [theirs, ours] =
            std::mismatch(schema.begin(), schema.end(), expected.begin(), expected.end());
        const auto name = [](const auto& at, const auto& end) {
            return at == end ? std::string("nothing") : at->Type + " " + at->Name;
        };
        throw HistoryError(HistoryFault::NotAStore, connection.Path(),
                           "schema of version " + std::to_string(version) +
                               " differs: " + name(theirs, schema.end()) + " instead of " +
                               name(ours, expected.end()));
    }
    return {false, int(version)};
}

// Runs every step from fromVersion on: from 2 it runs step 2, whose FillSummaries fills the new
// summary tables from the records already stored, then step 3, which only adds columns and tables.
void UpgradeStore(SqliteConnection& connection, int fromVersion,
                  const std::function<void(double done)>& progress) {
    for (int step = fromVersion; step < kSchemaVersion; ++step) {
        const Step& s = kSteps[std::size_t(step)];
        connection.Execute(s.Sql);
        if (s.Fill != nullptr) {
            // A Fill calls progress without checking it, so an empty std::function is replaced by
            // a no-op here.
            s.Fill(
                connection, progress ? progress : [](double) {});
        }
    }
    // The version is written once, after all the steps, so the file goes from fromVersion to
    // kSchemaVersion in the caller's single commit.
    connection.Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

// Runs the same SQL as UpgradeStore for the first `version` steps but no Fill, so the summary
// tables of a version 3 or 4 file made here start empty.
void MakeSchemaOfVersion(SqliteConnection& connection, int version) {
    for (int step = 0; step < version; ++step) {
        connection.Execute(kSteps[std::size_t(step)].Sql);
    }
    connection.Execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace kt41::history
