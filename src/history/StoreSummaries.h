#pragma once

#include "HistoryRecords.h"
#include "SqliteConnection.h"

#include <functional>

namespace kt41::history {

// The summary rows of a store (version 3 on), kept in the transaction of each
// stored hour: the runs of hours each controller has stored (covered_runs)
// and the hours stored with more than one record (conflict_hours). A listing
// of the controllers and of the conflicts reads these instead of every hour.
class StoreSummaries {
public:
    explicit StoreSummaries(SqliteConnection& connection);

    // An hour stored for the first time for the controller: it joins the run
    // that ends just before it and the one that begins just after it.
    void AddCoveredHour(SerialNumber serial, HourNumber hour);
    // An hour that now holds `versions` records (more than one).
    void SetConflict(SerialNumber serial, HourNumber hour, int versions);

private:
    SqliteConnection& connection_;
    SqliteStatement runBefore_;
    SqliteStatement runAt_;
    SqliteStatement insertRun_;
    SqliteStatement setRunEnd_;
    SqliteStatement deleteRun_;
    SqliteStatement setConflict_;
};

// Fills both summary tables from the stored records (the step to version 3),
// in one pass over the records' index; `progress` hears the share done
// (below 1: the caller's commit is part of the work).
void FillSummaries(SqliteConnection& connection, const std::function<void(double)>& progress);

} // namespace kt41::history
