/*
 * Checks an opened store for damage and handles reads left in the running state. CheckIntegrity
 * runs SQLite's full integrity check first and checks each table on its own only when that fails,
 * to name the damaged ones. UncheckedRunningRead finds the newest running read, and
 * MarkRunningReadsChecked then marks every running read up to that id. At schema version 3 and
 * later, a read marked this way is no longer found; for older schemas, which lack the checked
 * column, every running read counts.
 */
#include "StoreIntegrity.h"

#include "SqliteConnection.h"
#include "StoredValues.h"

namespace kt41::history {

namespace {

// Whether SQLite's integrity check of `pragma` says "ok".
bool Passes(SqliteConnection& connection, const std::string& pragma) {
    SqliteStatement check(connection, pragma);
    // A check that returns no row counts as a failure.
    return check.Step() && check.Text(0) == "ok";
}

} // namespace

IntegrityReport CheckIntegrity(SqliteConnection& connection) {
    IntegrityReport report;
    if (Passes(connection, "PRAGMA integrity_check")) {
        return report;
    }
    std::vector<std::string> tables;
    {
        SqliteStatement list(connection,
                             "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
        while (list.Step()) {
            tables.push_back(list.Text(0));
        }
    }
    for (const std::string& table : tables) {
        // The names are the program's own (the schema was checked when the
        // store was opened); quoted anyway.
        std::string quoted;
        for (const char c : table) {
            // Doubling each double quote keeps the name a single quoted identifier: a"b becomes
            // "a""b".
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        if (!Passes(connection, "PRAGMA integrity_check(\"" + quoted + "\")")) {
            report.DamagedTables.push_back(PrintableText(table));
        }
    }
    if (report.DamagedTables.empty()) {
        // The report carries one empty name when the whole-file check fails but no single table
        // does, so a non-empty list always means damage.
        report.DamagedTables.emplace_back();
    }
    return report;
}

std::optional<ReadId> UncheckedRunningRead(SqliteConnection& connection, int version) {
    SqliteStatement query(connection, version >= 3 ? "SELECT max(id) FROM reads "
                                                     "WHERE state = 'running' AND checked = 0"
                                                   : "SELECT max(id) FROM reads "
                                                     "WHERE state = 'running'");
    if (!query.Step() || query.IsNull(0)) {
        return std::nullopt;
    }
    return Checked(query.Integer(0), StoredValue::ReadId, connection.Path());
}

void MarkRunningReadsChecked(SqliteConnection& connection, ReadId read) {
    SqliteStatement mark(connection, "UPDATE reads SET checked = 1 "
                                     "WHERE state = 'running' AND checked = 0 AND id <= ?1");
    // Only ids at or below `read` are marked, so a read begun after the lookup stays unchecked.
    mark.Bind(1, read).Run();
}

} // namespace kt41::history
