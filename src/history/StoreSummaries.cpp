/*
 * Keeps the two summary tables, covered_runs and conflict_hours, in step with the records.
 * StoreSummaries holds statements prepared on one connection and updates the run and the conflict
 * count of each hour stored. FillSummaries builds both tables from nothing in one ordered pass
 * over the records' index when a store is upgraded. covered_runs holds each serial's consecutive
 * covered hours as one row from first_hour to last_hour, so the runs next to an hour are found by
 * key lookups.
 */
#include "StoreSummaries.h"

#include "MergeRule.h"
#include "StoredValues.h"

#include <vector>

namespace kt41::history {

// Each statement is prepared once here; every call only binds new values and runs it.
StoreSummaries::StoreSummaries(SqliteConnection& connection)
    : connection_(connection),
      runBefore_(connection, "SELECT first_hour, last_hour FROM covered_runs "
                             "WHERE serial = ?1 AND first_hour <= ?2 "
                             "ORDER BY first_hour DESC LIMIT 1"),
      runAt_(connection,
             "SELECT last_hour FROM covered_runs WHERE serial = ?1 AND first_hour = ?2"),
      insertRun_(connection,
                 "INSERT INTO covered_runs (serial, first_hour, last_hour) VALUES (?1, ?2, ?3)"),
      setRunEnd_(connection,
                 "UPDATE covered_runs SET last_hour = ?3 WHERE serial = ?1 AND first_hour = ?2"),
      deleteRun_(connection, "DELETE FROM covered_runs WHERE serial = ?1 AND first_hour = ?2"),
      setConflict_(connection, "INSERT INTO conflict_hours (serial, hour, versions) "
                               "VALUES (?1, ?2, ?3) ON CONFLICT (serial, hour) "
                               "DO UPDATE SET versions = excluded.versions") {}

// Reads the run starting at or before the hour and the run starting at hour + 1, lets
// history::AddCoveredHour decide, and writes what it returns.
void StoreSummaries::AddCoveredHour(SerialNumber serial, HourNumber hour) {
    const std::string& path = connection_.Path();
    const auto s = std::int64_t(serial);
    std::optional<HourSpan> before; // the run that begins at or before the hour
    {
        SqliteStatement::Use use(runBefore_);
        runBefore_.Bind(1, s).Bind(2, hour);
        if (runBefore_.Step()) {
            before = CheckedSpan(runBefore_.Integer(0), runBefore_.Integer(1), path);
        }
    }
    std::optional<HourNumber> nextRunEnd; // the end of the run that begins just after it
    {
        SqliteStatement::Use use(runAt_);
        // A run starting at hour + 1 has that hour as its first_hour key, so one exact primary key
        // lookup finds it; CheckedSpan checks its stored end against that start.
        runAt_.Bind(1, s).Bind(2, hour + 1);
        if (runAt_.Step()) {
            nextRunEnd = CheckedSpan(hour + 1, runAt_.Integer(0), path).Last;
        }
    }
    const RunChange change = history::AddCoveredHour(before, nextRunEnd, hour);
    if (change.Covered) {
        return;
    }
    if (change.DropNext) {
        deleteRun_.Bind(1, s).Bind(2, hour + 1).Run();
    }
    // ExtendRun is the first_hour key of the row whose end moves; without it the run is inserted
    // as a new row.
    if (change.ExtendRun) {
        setRunEnd_.Bind(1, s).Bind(2, *change.ExtendRun).Bind(3, change.Run.Last).Run();
    } else {
        insertRun_.Bind(1, s).Bind(2, change.Run.First).Bind(3, change.Run.Last).Run();
    }
}

// An upsert: the hour's count is replaced, not added to, so a second call with the same numbers
// changes nothing.
void StoreSummaries::SetConflict(SerialNumber serial, HourNumber hour, int versions) {
    setConflict_.Bind(1, std::int64_t(serial)).Bind(2, hour).Bind(3, std::int64_t(versions)).Run();
}

void FillSummaries(SqliteConnection& connection, const std::function<void(double)>& progress) {
    const std::string& path = connection.Path();
    // Row ids only grow, so the highest is about the count of rows (the
    // share done is told from it, never more than all).
    const double rows =
        double(std::max<std::int64_t>(1, connection.QueryInteger("SELECT max(id) FROM records")));
    // Runs are inserted directly, not through AddCoveredHour, because the ordered scan yields each
    // run complete.
    SqliteStatement insertRun(
        connection, "INSERT INTO covered_runs (serial, first_hour, last_hour) VALUES (?1, ?2, ?3)");
    struct Hour {
        SerialNumber Serial;
        HourNumber Hour;
    };
    // These are checked only after the scan has ended.
    std::vector<Hour> repeated; // hours with more than one row

    // Scan state: the serial and run being built, and how many rows the current hour (run.Last)
    // has had so far.
    std::optional<SerialNumber> serial;
    HourSpan run;
    int rowsOfHour = 0;
    const auto endHour = [&] {
        if (rowsOfHour > 1) {
            repeated.push_back({*serial, run.Last});
        }
    };
    const auto endRun = [&] {
        insertRun.Bind(1, std::int64_t(*serial)).Bind(2, run.First).Bind(3, run.Last).Run();
    };
    {
        // The index holds serial and hour in order: one pass over it, no
        // sorting, none of the records' own pages read.
        SqliteStatement scan(connection, "SELECT serial, hour FROM records "
                                         "INDEXED BY records_by_hour ORDER BY serial, hour");
        std::int64_t done = 0;
        while (scan.Step()) {
            const auto rowSerial =
                SerialNumber(Checked(scan.Integer(0), StoredValue::Serial, path));
            const HourNumber hour = Checked(scan.Integer(1), StoredValue::Hour, path);
            // Another row of the same hour: for serial 7 with hours 10, 10, 11, 13, hour 10 counts
            // 2 rows and goes into repeated.
            if (serial == rowSerial && hour == run.Last) {
                ++rowsOfHour;
            } else {
                if (serial) {
                    endHour();
                }
                // The next hour of the same serial extends the run: in that example 11 turns 10-10
                // into 10-11, then 13 ends it, inserting (7, 10, 11) and starting 13-13.
                if (serial == rowSerial && hour == run.Last + 1) {
                    run.Last = hour;
                } else {
                    if (serial) {
                        endRun();
                    }
                    serial = rowSerial;
                    run = {hour, hour};
                }
                rowsOfHour = 1;
            }
            // Reported every 65536 rows and capped at 0.99, which leaves reporting 1 to the
            // caller.
            if (++done % 65536 == 0) {
                progress(std::min(0.99, double(done) / rows));
            }
        }
        // The last hour and run are closed after the loop; an empty records table leaves serial
        // unset, and nothing is inserted.
        if (serial) {
            endHour();
            endRun();
        }
    }
    // An hour has one "no record" row or record rows only; counted anyway.
    SqliteStatement records(connection, "SELECT count(*) FROM records "
                                        "WHERE serial = ?1 AND hour = ?2 AND found = 1");
    StoreSummaries summaries(connection);
    for (const Hour& h : repeated) {
        records.Bind(1, std::int64_t(h.Serial)).Bind(2, h.Hour);
        // Only rows with found = 1 are counted, so an hour with several rows becomes a conflict
        // only when two or more of them are records.
        const std::int64_t versions = records.Step() ? records.Integer(0) : 0;
        records.Reset();
        if (versions > 1) {
            summaries.SetConflict(h.Serial, h.Hour, int(versions));
        }
    }
}

} // namespace kt41::history
