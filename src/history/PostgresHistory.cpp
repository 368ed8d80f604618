/*
 * Keeps the controllers' hourly history, configuration snapshots and sites in PostgreSQL through
 * one PostgresConnection. Opening for storing prepares the schema; opening for listing requires an
 * existing store no older than kSchemaVersion and makes the session read only, and Writable
 * refuses every change on such a store. A read begins with BeginRead, which upserts the controller
 * and creates the running read. Each StoreHours call then runs one transaction that locks the
 * controller, applies MergeHour's decision for each hour and keeps covered_runs, conflict_hours
 * and the read's counters in step, and EndRead closes the read. The listing methods decode rows
 * through Row, which range-checks every integer.
 */
#include "PostgresHistory.h"

#include "MergeRule.h"
#include "PostgresConnection.h"
#include "PostgresSchema.h"
#include "StoreSchema.h"
#include "StoredValues.h"

namespace kt41::history {

namespace {

// Kept as a std::string so that statements can be built by concatenating with it.
const std::string kContent = kContentColumns;

// The columns of a result's row, each checked for its range before use.
class Row {
public:
    // Row holds references to the result and to the URI, so it must not outlive either of them;
    // every integer it returns has passed Checked for its kind, and a failure names the URI.
    Row(const PostgresResult& result, int row, const std::string& uri)
        : result_(result), row_(row), uri_(uri) {}

    // Reads the column through PostgresResult::Integer, so text that is no integer fails first as
    // BadValue, and only then is the range for the kind checked.
    std::int64_t operator()(int column, StoredValue kind) const {
        return Checked(result_.Integer(row_, column, uri_), kind, uri_);
    }
    std::optional<std::int64_t> Optional(int column, StoredValue kind) const {
        if (result_.IsNull(row_, column)) {
            return std::nullopt;
        }
        return (*this)(column, kind);
    }
    // Content and Controller decode a run of columns starting at first through the shared
    // decoders, which see this row through the three accessors that Columns builds.
    std::optional<RecordContent> Content(int first) const { return ContentOf(Columns(), first); }
    ControllerIdentity Controller(int first) const { return ControllerOf(Columns(), first); }

private:
    RowColumns Columns() const {
        return {[this](int column, StoredValue kind) { return (*this)(column, kind); },
                [this](int column) { return result_.Text(row_, column); },
                [this](int column) { return result_.IsNull(row_, column); }};
    }

    const PostgresResult& result_;
    int row_;
    const std::string& uri_;
};

// Input `input`'s full scale as a parameter, or null when none is known.
void AddFullScale(PostgresParams& params, const std::optional<FullScales>& scales, int input) {
    // Without known scales the parameter is NULL; with them, input indexes the scales array
    // directly.
    if (scales) {
        params << std::int64_t((*scales)[std::size_t(input)]);
    } else {
        params << std::nullopt;
    }
}

// A content as parameters: found, the words, the input types, the full scales.
void AddContent(PostgresParams& params, const std::optional<RecordContent>& content) {
    params << std::int64_t(content ? 1 : 0);
    // Column 0 is the found flag; k = 1 to 18 map to Words[0] to Words[17], k = 19 up to
    // kFirstFullScaleColumn - 1 map to Types[0] onward, and the rest map to the full scales, so k
    // = kFirstFullScaleColumn is input 0. A missing content sends found 0 and NULL in every other
    // column.
    for (int k = 1; k < kContentColumnCount; ++k) {
        if (!content) {
            params << std::nullopt;
        } else if (k <= 18) {
            params << std::int64_t(content->Words[std::size_t(k - 1)]);
        } else if (k < kFirstFullScaleColumn) {
            params << std::int64_t(content->Types[std::size_t(k - 19)]);
        } else {
            AddFullScale(params, content->FullScale, k - kFirstFullScaleColumn);
        }
    }
}

// The controller's row as a read or a snapshot sees it ($1 serial, $2 model,
// $3 version, $4 port, $5 address, $8 when): a controller stored elsewhere at
// the same time merges into it, and its last port and address are those of
// the latest time it was seen. A statement's first part, `seen`.
const std::string kSeeController = R"sql(
WITH seen AS (
    INSERT INTO controllers AS c
        (serial, model, version, last_port, last_address, first_seen, last_seen)
    VALUES ($1, $2, $3, $4, $5, $8, $8)
    ON CONFLICT (serial) DO UPDATE SET
        model = CASE WHEN excluded.last_seen >= c.last_seen THEN excluded.model ELSE c.model END,
        version = CASE WHEN excluded.last_seen >= c.last_seen
                       THEN excluded.version ELSE c.version END,
        last_port = CASE WHEN excluded.last_seen >= c.last_seen
                         THEN excluded.last_port ELSE c.last_port END,
        last_address = CASE WHEN excluded.last_seen >= c.last_seen
                            THEN excluded.last_address ELSE c.last_address END,
        first_seen = least(c.first_seen, excluded.first_seen),
        last_seen = greatest(c.last_seen, excluded.last_seen)
    RETURNING serial)
)sql";

// Builds a comma list of count numbered placeholders: Placeholders(5, 3) gives "$5, $6, $7", and a
// count of 0 gives an empty string.
std::string Placeholders(int first, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += (k == 0 ? "$" : ", $") + std::to_string(first + k);
    }
    return text;
}

} // namespace

PostgresHistory::PostgresHistory(const std::string& uri, StoreAccess access,
                                 const StoreProgress& progress)
    : uri_(uri), db_(std::make_unique<PostgresConnection>(uri)),
      storing_(access == StoreAccess::Store) {
    // For storing, PreparePostgresStore prepares the store and yields the version recorded here;
    // nothing else is checked.
    if (storing_) {
        foundVersion_ = PreparePostgresStore(*db_, progress);
        return;
    }
    // Listing needs existing tables at a schema no older than kSchemaVersion; a newer version is
    // accepted.
    const PostgresStoreIdentity identity = IdentifyPostgresStore(*db_);
    if (identity.Empty) {
        throw HistoryError(HistoryFault::NoStore, uri_, "no tables");
    }
    if (identity.Version < kSchemaVersion) {
        throw HistoryError(HistoryFault::OlderSchema, uri_,
                           "schema version " + std::to_string(identity.Version));
    }
    foundVersion_ = identity.Version;
    // Every later transaction on this connection is read only, so a write reaching the server
    // fails with SQLSTATE 25006, which HistoryFaultOfSqlState classes as NoPermission.
    db_->Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
}

PostgresHistory::~PostgresHistory() = default;

std::string PostgresHistory::Location() const {
    return uri_;
}

// Each method that changes the store calls this first, so a store opened for listing fails before
// any statement is sent.
void PostgresHistory::Writable() const {
    if (!storing_) {
        throw HistoryError(HistoryFault::NoPermission, uri_, "opened for listing");
    }
}

ReadId PostgresHistory::BeginRead(const ControllerIdentity& controller, HourSpan requested,
                                  UnixTime startedAt) {
    Writable();
    // The values are range-checked before anything is sent, so a bad value throws without touching
    // the database.
    Checked(requested.First, StoredValue::Hour, uri_);
    Checked(requested.Last, StoredValue::Hour, uri_);
    Checked(startedAt, StoredValue::Time, uri_);
    Checked(controller.Address, StoredValue::Address, uri_);
    // One statement: the controller's row (a read of the same controller
    // elsewhere at the same time merges into it) and the read.
    const PostgresResult id = db_->Run(
        kSeeController + R"sql(
INSERT INTO reads (serial, model, version, port, address, first_hour, last_hour, started_at, state)
SELECT serial, $2, $3, $4, $5, $6, $7, $8, 'running' FROM seen
RETURNING id)sql",
        PostgresParams() << std::int64_t(controller.Serial) << std::int64_t(controller.Model)
                         << std::int64_t(controller.Version) << controller.Port
                         << std::int64_t(controller.Address) << requested.First << requested.Last
                         << startedAt);
    // Parameters $1 to $8 follow kSeeController's numbering, with $6 and $7 the requested first
    // and last hour and $8 the start time, which the controller's row takes as both first and last
    // seen. Any row count other than one is treated as a changed database.
    if (id.Rows() != 1) {
        throw HistoryError(HistoryFault::Changed, uri_, "no read made");
    }
    // The new read's id is range-checked as a read id before it is returned.
    return Row(id, 0, uri_)(0, StoredValue::ReadId);
}

StoreOutcome PostgresHistory::StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) {
    // One hour is stored as a batch of one, so it takes the same transaction and lock; front
    // exists because StoreHours returns one outcome per hour.
    return StoreHours(read, {{hour, readAt}}).front();
}

std::vector<StoreOutcome> PostgresHistory::StoreHours(ReadId read,
                                                      const std::vector<TimedHour>& hours) {
    Writable();
    // Every hour is checked before the transaction opens, so one bad hour stores none of them.
    for (const TimedHour& h : hours) {
        Checked(h.Hour.Hour, StoredValue::Hour, uri_);
        Checked(h.ReadAt, StoredValue::Time, uri_);
    }
    // Any throw below leaves the transaction uncommitted and its destructor rolls back, so the
    // hours of one call are stored together or not at all.
    PostgresTransaction transaction(*db_);
    const SerialNumber serial = LockRunningRead(read);
    std::vector<StoreOutcome> outcomes;
    outcomes.reserve(hours.size());
    for (const TimedHour& h : hours) {
        outcomes.push_back(StoreInTransaction(read, serial, h.Hour, h.ReadAt));
    }
    transaction.Commit();
    return outcomes;
}

SerialNumber PostgresHistory::LockRunningRead(ReadId read) {
    // The read's controller, and its lock until the commit: the rows of an
    // hour change for one store call at a time.
    const PostgresResult running =
        db_->Run("SELECT serial, state, pg_advisory_xact_lock($2 + serial + 1) FROM reads "
                 "WHERE id = $1",
                 PostgresParams() << read << kPostgresLockKey);
    // The lock key depends only on the serial and kPostgresLockKey, so calls for one controller
    // wait for each other across connections, and the lock is held until the transaction ends. No
    // row means an unknown read id; any state other than running is refused.
    if (running.Rows() != 1) {
        throw HistoryError(HistoryFault::Changed, uri_, "no read " + std::to_string(read));
    }
    if (ReadStateOf(running.Text(0, 1), uri_) != ReadState::Running) {
        throw HistoryError(HistoryFault::Changed, uri_,
                           "read " + std::to_string(read) + " has ended");
    }
    // The serial comes from the read's own row rather than from the caller, and is range-checked.
    return SerialNumber(Row(running, 0, uri_)(0, StoredValue::Serial));
}

StoreOutcome PostgresHistory::StoreInTransaction(ReadId read, SerialNumber serial,
                                                 const ArchiveHour& hour, UnixTime readAt) {
    std::vector<HourRow> rows;
    {
        // Every stored row of this controller and hour, each as its id and its content from column
        // 1, is what MergeHour decides on.
        const PostgresResult versions =
            db_->Run("SELECT id, " + kContent + " FROM records WHERE serial = $1 AND hour = $2",
                     PostgresParams() << std::int64_t(serial) << hour.Hour);
        for (int r = 0; r < versions.Rows(); ++r) {
            const Row row(versions, r, uri_);
            rows.push_back({row(0, StoredValue::ReadId), row.Content(1)});
        }
    }
    // MergeHour only decides; the steps below carry it out in a fixed order inside the caller's
    // transaction, so none of them is visible before the commit.
    const HourMerge merge = MergeHour(rows, hour.Record);
    if (merge.Touch) {
        // A record stored before the full scales were kept takes them from
        // the read that finds it again.
        PostgresParams params;
        // $1 is the row, $2 the read, $3 the time, and $4 to $7 the four inputs' full scales;
        // these are NULL when the hour has no record or no scales, and coalesce then keeps
        // whatever is stored.
        params << *merge.Touch << read << readAt;
        for (int input = 0; input < 4; ++input) {
            AddFullScale(params, hour.Record ? hour.Record->FullScale : std::nullopt, input);
        }
        db_->Run("UPDATE records SET last_read = $2, last_read_at = $3, "
                 "full_scale1 = coalesce(full_scale1, $4), "
                 "full_scale2 = coalesce(full_scale2, $5), "
                 "full_scale3 = coalesce(full_scale3, $6), "
                 "full_scale4 = coalesce(full_scale4, $7) WHERE id = $1",
                 params);
    }
    if (merge.Insert) {
        PostgresParams params;
        // Four parameters precede the content, so its placeholders start at $5; $3 and $4 are
        // reused, making this read both the new row's first and its last read.
        params << std::int64_t(serial) << hour.Hour << read << readAt;
        AddContent(params, hour.Record);
        db_->Run("INSERT INTO records (serial, hour, first_read, first_read_at, last_read, "
                 "last_read_at, " +
                     kContent + ") VALUES ($1, $2, $3, $4, $3, $4, " +
                     Placeholders(5, kContentColumnCount) + ")",
                 params);
    }
    if (merge.Drop) {
        // Drop names the "no record" row that a record replaces.
        db_->Run("DELETE FROM records WHERE id = $1", PostgresParams() << *merge.Drop);
    }
    if (merge.FirstRow) {
        // Only the hour's first row changes the covered runs; later versions of an hour are
        // already covered.
        AddCoveredHour(serial, hour.Hour);
    }
    if (merge.ConflictVersions > 0) {
        // The version count is overwritten rather than added to, since MergeHour gives the hour's
        // total.
        db_->Run("INSERT INTO conflict_hours (serial, hour, versions) VALUES ($1, $2, $3) "
                 "ON CONFLICT (serial, hour) DO UPDATE SET versions = excluded.versions",
                 PostgresParams() << std::int64_t(serial) << hour.Hour
                                  << std::int64_t(merge.ConflictVersions));
    }
    // Every stored hour counts for the read, a record only when one was found, and a new hour only
    // when it was the hour's first row.
    db_->Run("UPDATE reads SET hours = hours + 1, records = records + $2, "
             "new_hours = new_hours + $3 WHERE id = $1",
             PostgresParams() << read << std::int64_t(hour.Record ? 1 : 0)
                              << std::int64_t(merge.FirstRow ? 1 : 0));
    return merge.Outcome;
}

void PostgresHistory::AddCoveredHour(SerialNumber serial, HourNumber hour) {
    const auto s = std::int64_t(serial);
    // The LEFT JOIN LATERAL on a one-row table always yields exactly one row: columns 0 and 1 are
    // the run beginning at or before the hour, NULL when there is none, and column 2 is the end of
    // the run beginning at hour + 1, NULL when there is none.
    const PostgresResult around = db_->Run(
        "SELECT b.first_hour, b.last_hour, "
        "       (SELECT last_hour FROM covered_runs WHERE serial = $1 AND first_hour = $2 + 1) "
        "FROM (SELECT 1) AS one LEFT JOIN LATERAL "
        "     (SELECT first_hour, last_hour FROM covered_runs "
        "      WHERE serial = $1 AND first_hour <= $2 ORDER BY first_hour DESC LIMIT 1) AS b "
        "ON true",
        PostgresParams() << s << hour);
    // With runs [10,14] and [16,20] and hour 15, before is [10,14] and nextRunEnd is 20.
    std::optional<HourSpan> before;
    std::optional<HourNumber> nextRunEnd;
    if (!around.IsNull(0, 0)) {
        before = CheckedSpan(around.Integer(0, 0, uri_), around.Integer(0, 1, uri_), uri_);
    }
    if (!around.IsNull(0, 2)) {
        // The next run is checked as a span starting at hour + 1, so a stored end before that
        // start is reported.
        nextRunEnd = CheckedSpan(hour + 1, around.Integer(0, 2, uri_), uri_).Last;
    }
    // The shared rule decides; its fields map onto an optional delete followed by either an update
    // or an insert.
    const RunChange change = history::AddCoveredHour(before, nextRunEnd, hour);
    if (change.Covered) {
        return;
    }
    // The run starting at hour + 1 is deleted when the rule joins it to the new hour.
    if (change.DropNext) {
        db_->Run("DELETE FROM covered_runs WHERE serial = $1 AND first_hour = $2",
                 PostgresParams() << s << hour + 1);
    }
    // ExtendRun keeps that run's first hour and moves its end to Run.Last; otherwise Run is
    // inserted as a new row.
    if (change.ExtendRun) {
        db_->Run("UPDATE covered_runs SET last_hour = $3 WHERE serial = $1 AND first_hour = $2",
                 PostgresParams() << s << *change.ExtendRun << change.Run.Last);
    } else {
        db_->Run("INSERT INTO covered_runs (serial, first_hour, last_hour) VALUES ($1, $2, $3)",
                 PostgresParams() << s << change.Run.First << change.Run.Last);
    }
}

void PostgresHistory::EndRead(ReadId read, ReadEnd end, UnixTime endedAt) {
    Writable();
    Checked(endedAt, StoredValue::Time, uri_);
    const ReadState state = end == ReadEnd::Finished ? ReadState::Finished : ReadState::Stopped;
    // Only a running read is ended: an unknown id or a second end changes no row and is refused as
    // Changed.
    const PostgresResult ended =
        db_->Run("UPDATE reads SET state = $2, ended_at = $3 WHERE id = $1 AND state = 'running'",
                 PostgresParams() << read << std::string(ReadStateName(state)) << endedAt);
    if (ended.Changed() == 0) {
        throw HistoryError(HistoryFault::Changed, uri_, "no running read " + std::to_string(read));
    }
}

std::vector<StoredHour> PostgresHistory::Records(SerialNumber serial, HourSpan range) const {
    // Rows come from the shown_records view in hour order, and the content starts at column 5.
    const PostgresResult result =
        db_->Run("SELECT hour, first_read_at, last_read, last_read_at, versions, " + kContent +
                     " FROM shown_records WHERE serial = $1 AND hour BETWEEN $2 AND $3 "
                     "ORDER BY hour",
                 PostgresParams() << std::int64_t(serial) << range.First << range.Last);
    std::vector<StoredHour> hours;
    hours.reserve(std::size_t(result.Rows()));
    for (int r = 0; r < result.Rows(); ++r) {
        const Row row(result, r, uri_);
        StoredHour& stored = hours.emplace_back();
        stored.Entry = {row(0, StoredValue::Hour), row.Content(5)};
        stored.FirstReadAt = row(1, StoredValue::Time);
        stored.LastRead = row(2, StoredValue::ReadId);
        stored.LastReadAt = row(3, StoredValue::Time);
        stored.Versions = int(row(4, StoredValue::Count));
    }
    return hours;
}

std::optional<HourNumber> PostgresHistory::NewestRecordHour(SerialNumber serial) const {
    const PostgresResult result =
        db_->Run("SELECT max(hour) FROM records WHERE serial = $1 AND found = 1",
                 PostgresParams() << std::int64_t(serial));
    // max over no rows still returns one row holding NULL, which Optional turns into no hour;
    // found = 1 leaves out the "no record" rows.
    return Row(result, 0, uri_).Optional(0, StoredValue::Hour);
}

std::vector<ControllerSummary> PostgresHistory::Controllers() const {
    const PostgresResult result =
        db_->Run("SELECT serial, model, version, last_port, last_address, first_seen, last_seen "
                 "FROM controllers ORDER BY serial");
    std::vector<ControllerSummary> controllers;
    for (int r = 0; r < result.Rows(); ++r) {
        const Row row(result, r, uri_);
        ControllerSummary& c = controllers.emplace_back();
        // The identity is decoded from columns 0 to 4; first and last seen follow at 5 and 6.
        c.Identity = row.Controller(0);
        c.FirstSeen = row(5, StoredValue::Time);
        c.LastSeen = row(6, StoredValue::Time);
    }
    return controllers;
}

Coverage PostgresHistory::CoverageOf(SerialNumber serial) const {
    const PostgresResult result = db_->Run(
        "SELECT first_hour, last_hour FROM covered_runs WHERE serial = $1 ORDER BY first_hour",
        PostgresParams() << std::int64_t(serial));
    Coverage coverage;
    for (int r = 0; r < result.Rows(); ++r) {
        const HourSpan span =
            CheckedSpan(result.Integer(r, 0, uri_), result.Integer(r, 1, uri_), uri_);
        // Runs taken in first-hour order are joined when they overlap or touch: [1,3] then [4,6]
        // gives [1,6], while [1,3] then [5,6] stay apart.
        if (!coverage.Covered.empty() && span.First <= coverage.Covered.back().Last + 1) {
            coverage.Covered.back().Last = std::max(coverage.Covered.back().Last, span.Last);
        } else {
            coverage.Covered.push_back(span);
        }
    }
    if (!coverage.Covered.empty()) {
        // The holes are the gaps between the joined runs, from the first covered hour to the last.
        coverage.Holes = GapsWithin(coverage.Covered,
                                    {coverage.Covered.front().First, coverage.Covered.back().Last});
    }
    return coverage;
}

std::vector<ConflictHour> PostgresHistory::Conflicts(std::optional<SerialNumber> serial) const {
    PostgresParams params;
    // $1 is NULL to list every controller; the ::bigint casts give the server a type for it, since
    // parameters are sent untyped.
    params << (serial ? std::optional<std::int64_t>(*serial) : std::nullopt);
    // Each conflicting hour is joined to all of its rows in records, and the order keeps one
    // hour's rows together, most recently read first, with ties broken by the newer row id.
    const PostgresResult result =
        db_->Run("SELECT c.serial, c.hour, r.first_read_at, r.last_read, r.last_read_at, " +
                     std::string("r.") + kContent +
                     " FROM conflict_hours AS c JOIN records AS r ON r.serial = c.serial AND "
                     "r.hour = c.hour "
                     "WHERE $1::bigint IS NULL OR c.serial = $1::bigint "
                     "ORDER BY c.serial, c.hour, r.last_read DESC, r.id DESC",
                 params);
    std::vector<ConflictHour> conflicts;
    for (int r = 0; r < result.Rows(); ++r) {
        const Row row(result, r, uri_);
        AddConflictVersion(conflicts, row);
    }
    CountConflictVersions(conflicts);
    return conflicts;
}

std::vector<ReadSummary> PostgresHistory::Reads(SerialNumber serial) const {
    const PostgresResult result =
        db_->Run("SELECT id, serial, model, version, port, address, first_hour, last_hour, "
                 "started_at, ended_at, state, hours, records, new_hours FROM reads "
                 "WHERE serial = $1 ORDER BY id",
                 PostgresParams() << std::int64_t(serial));
    std::vector<ReadSummary> reads;
    for (int i = 0; i < result.Rows(); ++i) {
        const Row row(result, i, uri_);
        ReadSummary& r = reads.emplace_back();
        r.Id = row(0, StoredValue::ReadId);
        r.Controller = row.Controller(1);
        r.Requested = {row(6, StoredValue::Hour), row(7, StoredValue::Hour)};
        r.StartedAt = row(8, StoredValue::Time);
        // ended_at may be NULL, which is read as no end time.
        r.EndedAt = row.Optional(9, StoredValue::Time);
        r.State = ReadStateOf(result.Text(i, 10), uri_);
        r.Hours = int(row(11, StoredValue::Count));
        r.Records = int(row(12, StoredValue::Count));
        r.NewHours = int(row(13, StoredValue::Count));
    }
    return reads;
}

IntegrityReport PostgresHistory::CheckIntegrity() const {
    IntegrityReport report;
    // Recomputes the runs from the distinct hours of records: within a run of consecutive hours,
    // hour minus row_number is constant, so hours 5, 6, 7 and 10 get row numbers 1 to 4,
    // differences 4, 4, 4 and 6, and runs [5,7] and [10,10]. The two EXCEPT ALL halves collect the
    // stored runs that were not recomputed and the recomputed runs that were not stored.
    const PostgresResult runs = db_->Run(R"sql(
SELECT count(*) FROM (
    (SELECT serial, first_hour, last_hour FROM covered_runs
     EXCEPT ALL
     SELECT serial, min(hour), max(hour)
     FROM (SELECT serial, hour, hour - row_number() OVER (PARTITION BY serial ORDER BY hour) AS run
           FROM (SELECT DISTINCT serial, hour FROM records) AS hours) AS runs
     GROUP BY serial, run)
    UNION ALL
    (SELECT serial, min(hour), max(hour)
     FROM (SELECT serial, hour, hour - row_number() OVER (PARTITION BY serial ORDER BY hour) AS run
           FROM (SELECT DISTINCT serial, hour FROM records) AS hours) AS runs
     GROUP BY serial, run
     EXCEPT ALL
     SELECT serial, first_hour, last_hour FROM covered_runs)) AS differences)sql");
    // Any row in either difference marks the table damaged, including a run that is stored twice.
    if (runs.Integer(0, 0, uri_) != 0) {
        report.DamagedTables.push_back("covered_runs");
    }
    // Compares conflict_hours with the hours holding more than one found record, counts included,
    // in the same two-way manner.
    const PostgresResult conflicts = db_->Run(R"sql(
SELECT count(*) FROM (
    (SELECT serial, hour, versions FROM conflict_hours
     EXCEPT ALL
     SELECT serial, hour, count(*) FROM records WHERE found = 1
     GROUP BY serial, hour HAVING count(*) > 1)
    UNION ALL
    (SELECT serial, hour, count(*) FROM records WHERE found = 1
     GROUP BY serial, hour HAVING count(*) > 1
     EXCEPT ALL
     SELECT serial, hour, versions FROM conflict_hours)) AS differences)sql");
    if (conflicts.Integer(0, 0, uri_) != 0) {
        report.DamagedTables.push_back("conflict_hours");
    }
    return report;
}

// --- configuration snapshots --------------------------------------------------------

SnapshotId PostgresHistory::StoreSnapshot(const ControllerIdentity& controller, SnapshotKind kind,
                                          UnixTime takenAt, const std::string& user,
                                          const std::string& configuration) {
    Writable();
    Checked(takenAt, StoredValue::Time, uri_);
    Checked(controller.Address, StoredValue::Address, uri_);
    // All checks run before the statement, so an oversized configuration sends nothing.
    CheckConfigurationSize(configuration, uri_);
    // One statement: the controller's row, the snapshot unless the same one
    // is there already (sent by another computer, or by a transfer before),
    // and the number of the one stored.
    const PostgresResult id = db_->Run(
        kSeeController + R"sql(,
stored AS (
    INSERT INTO snapshots (serial, taken_at, kind, port, address, user_name, configuration)
    SELECT serial, $8, $6, $4, $5, $7, $9::text FROM seen
    ON CONFLICT (serial, taken_at, kind, md5(configuration)) DO NOTHING
    RETURNING id)
SELECT id FROM stored
UNION ALL
SELECT id FROM snapshots
WHERE serial = $1 AND taken_at = $8 AND kind = $6 AND md5(configuration) = md5($9::text)
  AND configuration = $9::text
LIMIT 1)sql",
        PostgresParams() << std::int64_t(controller.Serial) << std::int64_t(controller.Model)
                         << std::int64_t(controller.Version) << controller.Port
                         << std::int64_t(controller.Address) << std::string(SnapshotKindName(kind))
                         << user << takenAt << configuration);
    // The insert is skipped when a row with the same serial, time, kind and configuration hash
    // exists; the stored CTE then returns nothing, and the second SELECT finds the existing row,
    // comparing the text itself as well as its hash. The main query does not see rows inserted by
    // the CTE, so only one branch yields a row. $6 is the kind, $7 the user, $8 the time and $9
    // the configuration.
    if (id.Rows() != 1) {
        throw HistoryError(HistoryFault::Changed, uri_, "no snapshot stored");
    }
    // The snapshot's id is range-checked with the read-id kind.
    return Row(id, 0, uri_)(0, StoredValue::ReadId);
}

// Expects columns 0 to 6 in the order that Snapshots and SnapshotOf select them; the port and user
// texts pass through PrintableText.
SnapshotHeader PostgresHistory::SnapshotHeaderOf(const PostgresResult& result, int r) const {
    const Row row(result, r, uri_);
    SnapshotHeader header;
    header.Id = row(0, StoredValue::ReadId);
    header.Serial = SerialNumber(row(1, StoredValue::Serial));
    header.TakenAt = row(2, StoredValue::Time);
    header.Kind = SnapshotKindOf(result.Text(r, 3), uri_);
    header.Port = PrintableText(result.Text(r, 4));
    header.Address = int(row(5, StoredValue::Address));
    header.User = PrintableText(result.Text(r, 6));
    return header;
}

std::vector<SnapshotHeader> PostgresHistory::Snapshots(SerialNumber serial) const {
    // Newest first; snapshots taken at the same time are ordered by the newer id.
    const PostgresResult result =
        db_->Run("SELECT id, serial, taken_at, kind, port, address, user_name FROM snapshots "
                 "WHERE serial = $1 ORDER BY taken_at DESC, id DESC",
                 PostgresParams() << std::int64_t(serial));
    std::vector<SnapshotHeader> snapshots;
    for (int r = 0; r < result.Rows(); ++r) {
        snapshots.push_back(SnapshotHeaderOf(result, r));
    }
    return snapshots;
}

std::optional<Snapshot> PostgresHistory::SnapshotOf(SnapshotId id) const {
    const PostgresResult result =
        db_->Run("SELECT id, serial, taken_at, kind, port, address, user_name, configuration "
                 "FROM snapshots WHERE id = $1",
                 PostgresParams() << id);
    // An unknown id yields no snapshot rather than an error.
    if (result.Rows() != 1) {
        return std::nullopt;
    }
    Snapshot snapshot{SnapshotHeaderOf(result, 0), result.Text(0, 7)};
    // The configuration read back is held to the same size limit as one being stored.
    CheckConfigurationSize(snapshot.Configuration, uri_);
    return snapshot;
}

// --- sites -----------------------------------------------------------------------

std::optional<Site> PostgresHistory::SiteOf(SerialNumber serial) const {
    const PostgresResult result =
        db_->Run("SELECT name, address, organisation FROM sites WHERE serial = $1",
                 PostgresParams() << std::int64_t(serial));
    // A controller without a row in sites has no site.
    if (result.Rows() != 1) {
        return std::nullopt;
    }
    return Site{PrintableText(result.Text(0, 0)), PrintableText(result.Text(0, 1)),
                PrintableText(result.Text(0, 2))};
}

void PostgresHistory::SetSite(SerialNumber serial, const Site& site) {
    Writable();
    CheckSiteTexts(site, uri_);
    // A site equal to Site{} removes the controller's row rather than storing an empty one.
    if (site == Site{}) {
        db_->Run("DELETE FROM sites WHERE serial = $1", PostgresParams() << std::int64_t(serial));
        return;
    }
    // Otherwise the row is inserted, or all three of its texts are replaced.
    db_->Run("INSERT INTO sites (serial, name, address, organisation) VALUES ($1, $2, $3, $4) "
             "ON CONFLICT (serial) DO UPDATE SET name = excluded.name, "
             "address = excluded.address, organisation = excluded.organisation",
             PostgresParams() << std::int64_t(serial) << site.Name << site.Address
                              << site.Organisation);
}

std::vector<std::pair<SerialNumber, Site>> PostgresHistory::Sites() const {
    const PostgresResult result =
        db_->Run("SELECT serial, name, address, organisation FROM sites ORDER BY serial");
    std::vector<std::pair<SerialNumber, Site>> sites;
    for (int r = 0; r < result.Rows(); ++r) {
        // The serial is range-checked, and the texts pass through PrintableText as in SiteOf.
        sites.emplace_back(SerialNumber(Row(result, r, uri_)(0, StoredValue::Serial)),
                           Site{PrintableText(result.Text(r, 1)), PrintableText(result.Text(r, 2)),
                                PrintableText(result.Text(r, 3))});
    }
    return sites;
}

} // namespace kt41::history
