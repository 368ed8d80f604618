#pragma once

#include "HistoryRecords.h"

#include <optional>

namespace kt41::history {

class SqliteConnection;

// SQLite's whole integrity check of the file (every page, every index against
// its table); when it finds damage, the check of each table by itself names
// the tables. Reads the whole file: it costs by the file's size.
IntegrityReport CheckIntegrity(SqliteConnection& connection);

// The newest read left `running` that no integrity check has vouched for
// since (a program that was killed, or lost its store, during a read); a
// store of `version`. Nothing when there is none.
std::optional<ReadId> UncheckedRunningRead(SqliteConnection& connection, int version);

// Marks the reads left running up to `read` as vouched for (version 3 on;
// inside the caller's write transaction).
void MarkRunningReadsChecked(SqliteConnection& connection, ReadId read);

} // namespace kt41::history
