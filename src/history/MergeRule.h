#pragma once

#include "HistoryRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

// The merge rules of the history as plain decisions, shared by every store:
// what storing an hour does to the rows the hour already has, and how an hour
// stored for the first time changes the runs of covered hours.

namespace kt41::history {

// A row the hour already has: its id in the store, and its content (none:
// "no record").
struct HourRow {
    std::int64_t Id = 0;
    std::optional<RecordContent> Content;
};

// What storing an answer for an hour does.
struct HourMerge {
    StoreOutcome Outcome = StoreOutcome::New;
    std::optional<std::int64_t> Touch; // the row read again: its last read becomes this one
    bool Insert = false;               // a new row for the answer
    std::optional<std::int64_t> Drop;  // the "no record" row a record replaces
    bool FirstRow = false;             // the hour had no rows: it joins the covered runs and counts
                                       // among the read's new hours
    int ConflictVersions = 0;          // > 0: the hour now holds this many records
};

// An hour read again with the same content is kept once (and shown again);
// with a different record both are kept and the newer is shown; "no record"
// never hides a stored record, and a record replaces an earlier "no record".
HourMerge MergeHour(const std::vector<HourRow>& rows, const std::optional<RecordContent>& answer);

// How the runs of a controller's covered hours change for an hour stored for
// the first time, given the run that begins at or before it and the end of
// the run that begins just after it.
struct RunChange {
    bool Covered = false;                // the hour lies in a run already: nothing changes
    bool DropNext = false;               // the run after it joins: drop its row
    std::optional<HourNumber> ExtendRun; // the first hour of the run before it, which now ends at
                                         // Run.Last; none: insert Run
    HourSpan Run;
};
RunChange AddCoveredHour(std::optional<HourSpan> before, std::optional<HourNumber> nextRunEnd,
                         HourNumber hour);

} // namespace kt41::history
