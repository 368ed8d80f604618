/*
 * Keeps the archive history in one SQLite file. The constructor opens the store for storing (which
 * may bring it up to date) or for listing. It then prepares Queries, shaped by the store's schema
 * version, and, only when storing, Changes, the writes together with the summary tables. Each
 * write method refuses a listing first and checks every value's range before it opens a
 * WriteTransaction, so a value out of range changes nothing. StoreHours looks up the running read
 * once, then merges each hour through MergeHour into touch, insert and drop steps, all in one
 * transaction. Readers step a prepared statement under a Use guard and read its columns through
 * Row.
 */
#include "SqliteHistory.h"

#include "MergeRule.h"
#include "SqliteConnection.h"
#include "StoreIntegrity.h"
#include "StoreOpening.h"
#include "StoreSchema.h"
#include "StoreSummaries.h"
#include "StoredValues.h"

namespace kt41::history {

namespace fs = std::filesystem;

namespace {

// A std::string copy, so the column list can be joined with + into the SQL below.
const std::string kContent = kContentColumns;

const std::string& ContentColumns(int version) {
    static const std::string before4 = kContentColumnsBefore4;
    // Stores below version 4 are read with the column list kContentColumnsBefore4; version 4 and
    // later use the current list.
    return version >= 4 ? kContent : before4;
}

// "?first, ?first+1, ..." for `count` parameters.
std::string Parameters(int first, int count) {
    // Parameters(5, 3) gives "?5, ?6, ?7"; a count of 0 gives an empty text.
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += (k == 0 ? "?" : ", ?") + std::to_string(first + k);
    }
    return text;
}

// The columns of a row, each checked for its range before it is used.
class Row {
public:
    Row(const SqliteStatement& statement, const std::string& path)
        : statement_(statement), path_(path) {}

    // Every integer goes through Checked, with its kind and the file's path, before the caller
    // sees it.
    std::int64_t operator()(int column, StoredValue kind) const {
        return Checked(statement_.Integer(column), kind, path_);
    }
    std::optional<std::int64_t> Optional(int column, StoredValue kind) const {
        if (statement_.IsNull(column)) {
            return std::nullopt;
        }
        return (*this)(column, kind);
    }
    std::string Text(int column) const { return PrintableText(statement_.Text(column)); }

    std::optional<RecordContent> Content(int first) const { return ContentOf(Columns(), first); }
    ControllerIdentity Controller(int first) const { return ControllerOf(Columns(), first); }

private:
    // RowColumns hands ContentOf and ControllerOf three callbacks: a checked integer, the raw text
    // and a null test. The decoders therefore need no knowledge of SqliteStatement. The lambdas
    // capture this, so the result must not outlive the Row.
    RowColumns Columns() const {
        return {[this](int column, StoredValue kind) { return (*this)(column, kind); },
                [this](int column) { return statement_.Text(column); },
                [this](int column) { return statement_.IsNull(column); }};
    }

    // Both members are references: a Row is valid only while its statement stays on the current
    // row and the path string lives.
    const SqliteStatement& statement_;
    const std::string& path_;
};

// Binds input `input`'s full scale, or null when none is known.
void BindFullScale(SqliteStatement& statement, int index, const std::optional<FullScales>& scales,
                   int input) {
    // With no full scales the parameter is bound to NULL, which TouchRecord's coalesce treats as
    // keeping the stored value.
    if (scales) {
        statement.Bind(index, std::int64_t((*scales)[std::size_t(input)]));
    } else {
        statement.BindNull(index);
    }
}

// Binds a content to the parameters from `first` on (found, words, types).
void BindContent(SqliteStatement& statement, int first,
                 const std::optional<RecordContent>& content) {
    // Parameter `first` gets 1 or 0 for found, and with no content every later parameter is NULL.
    // For k from 1 to 18 the value is Words[k-1]; below kFirstFullScaleColumn it is Types[k-19];
    // the rest are full scale k-kFirstFullScaleColumn. With first 5, Words[0] goes to ?6 and
    // Types[0] to ?24.
    statement.Bind(first, std::int64_t(content ? 1 : 0));
    for (int k = 1; k < kContentColumnCount; ++k) {
        if (!content) {
            statement.BindNull(first + k);
        } else if (k <= 18) {
            statement.Bind(first + k, std::int64_t(content->Words[std::size_t(k - 1)]));
        } else if (k < kFirstFullScaleColumn) {
            statement.Bind(first + k, std::int64_t(content->Types[std::size_t(k - 19)]));
        } else {
            BindFullScale(statement, first + k, content->FullScale, k - kFirstFullScaleColumn);
        }
    }
}

} // namespace

// What the store reads, prepared once per connection. A listing of a store of
// version 2 (which it may not bring up to date) computes the covered hours
// from the records.
struct SqliteHistory::Queries {
    // Records reads the content from column 5 of RecordsIn. The Covered query for versions below 3
    // selects each distinct hour twice, so the hour reads as a one-hour run that CoverageOf joins
    // like any other. In Conflicts, `?1 IS NULL` lets one statement list every controller or just
    // one. CROSS JOIN stops SQLite from reordering the join, so conflict_hours stays the outer
    // loop. Each hour's rows come together, newest last read first.
    Queries(SqliteConnection& db, int version)
        : ReadOf(db, "SELECT serial, state FROM reads WHERE id = ?1"),
          // The version shown of each hour: the rule is the view's, which
          // sqlite3 users see as well.
          RecordsIn(db, "SELECT hour, first_read_at, last_read, last_read_at, versions, " +
                            ContentColumns(version) +
                            " FROM shown_records WHERE serial = ?1 AND hour BETWEEN ?2 AND ?3 "
                            "ORDER BY hour"),
          NewestRecordHour(db, "SELECT max(hour) FROM records WHERE serial = ?1 AND found = 1"),
          Controllers(db, "SELECT serial, model, version, last_port, last_address, first_seen, "
                          "last_seen FROM controllers ORDER BY serial"),
          Covered(db, version >= 3 ? "SELECT first_hour, last_hour FROM covered_runs "
                                     "WHERE serial = ?1 ORDER BY first_hour"
                                   : "SELECT DISTINCT hour, hour FROM records "
                                     "WHERE serial = ?1 ORDER BY hour"),
          // The conflicting hours first, then their records: the cost is
          // the conflicts', not the hours'.
          Conflicts(db, (version >= 3 ? "SELECT c.serial, c.hour, r.first_read_at, r.last_read, "
                                        "r.last_read_at, r." +
                                            ContentColumns(version) +
                                            " FROM conflict_hours AS c CROSS JOIN records AS r "
                                            "ON r.serial = c.serial AND r.hour = c.hour "
                                            "WHERE ?1 IS NULL OR c.serial = ?1 "
                                            "ORDER BY c.serial, c.hour, r.last_read DESC, r.id DESC"
                                      : "SELECT serial, hour, first_read_at, last_read, "
                                        "last_read_at, " +
                                            ContentColumns(version) +
                                            " FROM records AS r JOIN conflicts AS c "
                                            "USING (serial, hour) "
                                            "WHERE ?1 IS NULL OR r.serial = ?1 "
                                            "ORDER BY r.serial, r.hour, r.last_read DESC, "
                                            "r.id DESC")),
          Reads(db, "SELECT id, serial, model, version, port, address, first_hour, last_hour, "
                    "started_at, ended_at, state, hours, records, new_hours FROM reads "
                    "WHERE serial = ?1 ORDER BY id") {
        // Preparing a statement on a missing table fails, so below version 4 these stay empty and
        // their readers return nothing.
        if (version >= 4) {
            Snapshots.emplace(db, "SELECT id, serial, taken_at, kind, port, address, user_name "
                                  "FROM snapshots WHERE serial = ?1 "
                                  "ORDER BY taken_at DESC, id DESC");
            SnapshotOf.emplace(db, "SELECT id, serial, taken_at, kind, port, address, user_name, "
                                   "configuration FROM snapshots WHERE id = ?1");
            SiteOf.emplace(db, "SELECT name, address, organisation FROM sites WHERE serial = ?1");
            Sites.emplace(db, "SELECT serial, name, address, organisation FROM sites "
                              "ORDER BY serial");
        }
    }

    // Of a store of version 4 on (a listing of an older one has none).
    std::optional<SqliteStatement> Snapshots;
    std::optional<SqliteStatement> SnapshotOf;
    std::optional<SqliteStatement> SiteOf;
    std::optional<SqliteStatement> Sites;

    SqliteStatement ReadOf;
    SqliteStatement RecordsIn;
    SqliteStatement NewestRecordHour;
    SqliteStatement Controllers;
    SqliteStatement Covered;
    SqliteStatement Conflicts;
    SqliteStatement Reads;
};

// What the store writes (storing only), with the summary rows kept in the
// same transactions.
struct SqliteHistory::Changes {
    // SeeController's upsert takes the identity columns from the new sighting only when it is not
    // older than the stored last_seen, and it widens first_seen and last_seen. With last_seen 200
    // stored, a sighting at 150 keeps the model and port, may lower first_seen, and leaves
    // last_seen at 200. InsertRecord binds ?3 and ?4 to both the first and the last read. EndRead
    // matches only a running read. CountHour adds one hour per call, one record when the hour came
    // with content, and one new hour when it was the hour's first row.
    explicit Changes(SqliteConnection& db)
        : SeeController(db, R"sql(
INSERT INTO controllers (serial, model, version, last_port, last_address, first_seen, last_seen)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)
ON CONFLICT (serial) DO UPDATE SET
    model = iif(excluded.last_seen >= last_seen, excluded.model, model),
    version = iif(excluded.last_seen >= last_seen, excluded.version, version),
    last_port = iif(excluded.last_seen >= last_seen, excluded.last_port, last_port),
    last_address = iif(excluded.last_seen >= last_seen, excluded.last_address, last_address),
    first_seen = min(first_seen, excluded.first_seen),
    last_seen = max(last_seen, excluded.last_seen))sql"),
          InsertRead(db, R"sql(
INSERT INTO reads (serial, model, version, port, address, first_hour, last_hour, started_at, state)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'running'))sql"),
          VersionsOf(db,
                     "SELECT id, " + kContent + " FROM records WHERE serial = ?1 AND hour = ?2"),
          InsertRecord(db, "INSERT INTO records (serial, hour, first_read, first_read_at, "
                           "last_read, last_read_at, " +
                               kContent + ") VALUES (?1, ?2, ?3, ?4, ?3, ?4, " +
                               Parameters(5, kContentColumnCount) + ")"),
          // A record stored before the full scales were kept takes them from
          // the read that finds it again.
          TouchRecord(db, "UPDATE records SET last_read = ?2, last_read_at = ?3, "
                          "full_scale1 = coalesce(full_scale1, ?4), "
                          "full_scale2 = coalesce(full_scale2, ?5), "
                          "full_scale3 = coalesce(full_scale3, ?6), "
                          "full_scale4 = coalesce(full_scale4, ?7) WHERE id = ?1"),
          DeleteRecord(db, "DELETE FROM records WHERE id = ?1"),
          CountHour(db, "UPDATE reads SET hours = hours + 1, records = records + ?2, "
                        "new_hours = new_hours + ?3 WHERE id = ?1"),
          EndRead(db, "UPDATE reads SET state = ?2, ended_at = ?3 "
                      "WHERE id = ?1 AND state = 'running'"),
          InsertSnapshot(db, "INSERT INTO snapshots (serial, taken_at, kind, port, address, "
                             "user_name, configuration) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          SetSite(db, "INSERT OR REPLACE INTO sites (serial, name, address, organisation) "
                      "VALUES (?1, ?2, ?3, ?4)"),
          RemoveSite(db, "DELETE FROM sites WHERE serial = ?1"), Summaries(db) {}

    SqliteStatement SeeController;
    SqliteStatement InsertRead;
    SqliteStatement VersionsOf;
    SqliteStatement InsertRecord;
    SqliteStatement TouchRecord;
    SqliteStatement DeleteRecord;
    SqliteStatement CountHour;
    SqliteStatement EndRead;
    SqliteStatement InsertSnapshot;
    SqliteStatement SetSite;
    SqliteStatement RemoveSite;
    StoreSummaries Summaries;
};

SqliteHistory::SqliteHistory(const fs::path& file, StoreAccess access,
                             const StoreProgress& progress)
    : path_(file.string()) {
    store_ = std::make_unique<OpenedStore>(access == StoreAccess::Store
                                               ? OpenStoreForStoring(file, progress)
                                               : OpenStoreForListing(file));
    // If preparing throws, the destructor will not run, so the catch finalizes the prepared
    // queries and closes the store itself before rethrowing. changes_ is set only when its
    // construction succeeded, so it needs no reset.
    try {
        queries_ = std::make_unique<Queries>(*store_->Connection, store_->Version);
        if (access == StoreAccess::Store) {
            changes_ = std::make_unique<Changes>(*store_->Connection);
        }
    } catch (...) {
        queries_.reset();
        CloseStore(*store_);
        throw;
    }
}

SqliteHistory::~SqliteHistory() {
    // The statements are finalized before the store they were prepared on is closed.
    changes_.reset();
    queries_.reset();
    CloseStore(*store_);
}

std::string SqliteHistory::Location() const {
    return path_;
}

SqliteHistory::Changes& SqliteHistory::Writing() {
    // Every write method calls this first, so a listing is refused before any check or
    // transaction.
    if (!changes_) {
        throw HistoryError(HistoryFault::NoPermission, path_, "opened for listing");
    }
    return *changes_;
}

ReadId SqliteHistory::BeginRead(const ControllerIdentity& controller, HourSpan requested,
                                UnixTime startedAt) {
    Changes& w = Writing();
    // Values are checked before the transaction, so one out of range changes nothing. The sighting
    // and the new read are written in one transaction, so a read never lands without its
    // controller row. The read's id is the new rowid, taken before Commit.
    Checked(requested.First, StoredValue::Hour, path_);
    Checked(requested.Last, StoredValue::Hour, path_);
    Checked(startedAt, StoredValue::Time, path_);
    Checked(controller.Address, StoredValue::Address, path_);
    WriteTransaction transaction(*store_->Connection);
    SeeController(w, controller, startedAt);
    w.InsertRead.Bind(1, std::int64_t(controller.Serial))
        .Bind(2, std::int64_t(controller.Model))
        .Bind(3, std::int64_t(controller.Version))
        .Bind(4, controller.Port)
        .Bind(5, std::int64_t(controller.Address))
        .Bind(6, requested.First)
        .Bind(7, requested.Last)
        .Bind(8, startedAt)
        .Run();
    const ReadId read = store_->Connection->LastInsertedRow();
    transaction.Commit();
    return read;
}

void SqliteHistory::SeeController(Changes& w, const ControllerIdentity& controller,
                                  UnixTime seenAt) {
    w.SeeController.Bind(1, std::int64_t(controller.Serial))
        .Bind(2, std::int64_t(controller.Model))
        .Bind(3, std::int64_t(controller.Version))
        .Bind(4, controller.Port)
        .Bind(5, std::int64_t(controller.Address))
        .Bind(6, seenAt)
        .Run();
}

// Throws Changed for an unknown read and for one that is no longer running. It is called inside
// StoreHours' transaction, so the state it finds holds for every hour of the batch.
SerialNumber SqliteHistory::RunningReadSerial(ReadId read) {
    SqliteStatement& query = queries_->ReadOf;
    SqliteStatement::Use use(query);
    query.Bind(1, read);
    if (!query.Step()) {
        throw HistoryError(HistoryFault::Changed, path_, "no read " + std::to_string(read));
    }
    const Row row(query, path_);
    if (ReadStateOf(query.Text(1), path_) != ReadState::Running) {
        throw HistoryError(HistoryFault::Changed, path_,
                           "read " + std::to_string(read) + " has ended");
    }
    return SerialNumber(row(0, StoredValue::Serial));
}

StoreOutcome SqliteHistory::StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) {
    // A one-hour batch; StoreHours returns one outcome per hour, so front() exists.
    return StoreHours(read, {{hour, readAt}}).front();
}

std::vector<StoreOutcome> SqliteHistory::StoreHours(ReadId read,
                                                    const std::vector<TimedHour>& hours) {
    // Called only so that a listing is refused. Every hour is checked before the transaction, so
    // one bad hour means no hour of the batch is stored, and any later throw rolls the whole batch
    // back. An empty batch still needs a running read and returns no outcomes.
    Writing();
    for (const TimedHour& h : hours) {
        Checked(h.Hour.Hour, StoredValue::Hour, path_);
        Checked(h.ReadAt, StoredValue::Time, path_);
    }
    WriteTransaction transaction(*store_->Connection);
    const SerialNumber serial = RunningReadSerial(read);
    std::vector<StoreOutcome> outcomes;
    outcomes.reserve(hours.size());
    for (const TimedHour& h : hours) {
        outcomes.push_back(StoreInTransaction(read, serial, h.Hour, h.ReadAt));
    }
    transaction.Commit();
    return outcomes;
}

StoreOutcome SqliteHistory::StoreInTransaction(ReadId read, SerialNumber serial,
                                               const ArchiveHour& hour, UnixTime readAt) {
    Changes& w = Writing();
    std::vector<HourRow> rows;
    {
        SqliteStatement& versions = w.VersionsOf;
        SqliteStatement::Use use(versions);
        versions.Bind(1, std::int64_t(serial)).Bind(2, hour.Hour);
        while (versions.Step()) {
            const Row row(versions, path_);
            rows.push_back({row(0, StoredValue::ReadId), row.Content(1)});
        }
    }
    // MergeHour decides what to do from the stored versions and the new record. Each step below
    // runs only when it asks for it, in the order touch, insert, drop. FirstRow marks an hour that
    // had no row before; such an hour is added to the covered hours and to the read's new hours.
    const HourMerge merge = MergeHour(rows, hour.Record);
    if (merge.Touch) {
        w.TouchRecord.Bind(1, *merge.Touch).Bind(2, read).Bind(3, readAt);
        // Each of the four full scales comes from the new record, or NULL when it has none, so
        // coalesce keeps what the row already holds.
        for (int input = 0; input < 4; ++input) {
            BindFullScale(w.TouchRecord, 4 + input,
                          hour.Record ? hour.Record->FullScale : std::nullopt, input);
        }
        w.TouchRecord.Run();
    }
    if (merge.Insert) {
        SqliteStatement& insert = w.InsertRecord;
        insert.Bind(1, std::int64_t(serial)).Bind(2, hour.Hour).Bind(3, read).Bind(4, readAt);
        BindContent(insert, 5, hour.Record);
        insert.Run();
    }
    if (merge.Drop) {
        w.DeleteRecord.Bind(1, *merge.Drop).Run();
    }
    if (merge.FirstRow) {
        w.Summaries.AddCoveredHour(serial, hour.Hour);
    }
    if (merge.ConflictVersions > 0) {
        w.Summaries.SetConflict(serial, hour.Hour, merge.ConflictVersions);
    }
    // records grows by one for an hour that came with content, whether it was stored as a new
    // version or merged into an existing one.
    w.CountHour.Bind(1, read)
        .Bind(2, std::int64_t(hour.Record ? 1 : 0))
        .Bind(3, std::int64_t(merge.FirstRow ? 1 : 0))
        .Run();
    return merge.Outcome;
}

void SqliteHistory::EndRead(ReadId read, ReadEnd end, UnixTime endedAt) {
    Changes& w = Writing();
    Checked(endedAt, StoredValue::Time, path_);
    const ReadState state = end == ReadEnd::Finished ? ReadState::Finished : ReadState::Stopped;
    w.EndRead.Bind(1, read).Bind(2, std::string(ReadStateName(state))).Bind(3, endedAt);
    w.EndRead.Run();
    // There is no transaction here, because a single UPDATE is atomic by itself. Zero rows changed
    // means the id is unknown or the read has already ended, so ending a read twice throws the
    // second time.
    if (store_->Connection->Changes() == 0) {
        throw HistoryError(HistoryFault::Changed, path_, "no running read " + std::to_string(read));
    }
}

std::vector<StoredHour> SqliteHistory::Records(SerialNumber serial, HourSpan range) const {
    std::vector<StoredHour> hours;
    SqliteStatement& query = queries_->RecordsIn;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial)).Bind(2, range.First).Bind(3, range.Last);
    while (query.Step()) {
        const Row row(query, path_);
        StoredHour& stored = hours.emplace_back();
        // The content starts at column 5, after the hour, the three read columns and the version
        // count.
        stored.Entry = {row(0, StoredValue::Hour), row.Content(5)};
        stored.FirstReadAt = row(1, StoredValue::Time);
        stored.LastRead = row(2, StoredValue::ReadId);
        stored.LastReadAt = row(3, StoredValue::Time);
        stored.Versions = int(row(4, StoredValue::Count));
    }
    return hours;
}

std::optional<HourNumber> SqliteHistory::NewestRecordHour(SerialNumber serial) const {
    SqliteStatement& query = queries_->NewestRecordHour;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    // max() over no rows still yields one row holding NULL, so a controller with no found records
    // reaches Optional and gets nullopt.
    if (!query.Step()) {
        return std::nullopt;
    }
    return Row(query, path_).Optional(0, StoredValue::Hour);
}

std::vector<ControllerSummary> SqliteHistory::Controllers() const {
    std::vector<ControllerSummary> controllers;
    SqliteStatement& query = queries_->Controllers;
    SqliteStatement::Use use(query);
    while (query.Step()) {
        const Row row(query, path_);
        ControllerSummary& c = controllers.emplace_back();
        // The identity is decoded from column 0 on; first_seen and last_seen follow at columns 5
        // and 6.
        c.Identity = row.Controller(0);
        c.FirstSeen = row(5, StoredValue::Time);
        c.LastSeen = row(6, StoredValue::Time);
    }
    return controllers;
}

Coverage SqliteHistory::CoverageOf(SerialNumber serial) const {
    Coverage coverage;
    {
        SqliteStatement& query = queries_->Covered;
        SqliteStatement::Use use(query);
        query.Bind(1, std::int64_t(serial));
        while (query.Step()) {
            // Runs come in rising order, so only the last entry can absorb a new one. [10,12],
            // [13,15], [20,20] become [10,15] and [20,20], since 13 ≤ 12+1. max stops a run that
            // lies inside the previous one from shortening it. Hours from a version-2 store arrive
            // as one-hour runs, so hours 5, 6 and 7 join into [5,7].
            const HourSpan span = CheckedSpan(query.Integer(0), query.Integer(1), path_);
            // Runs and hours come rising; a run that touches the one before
            // joins it.
            if (!coverage.Covered.empty() && span.First <= coverage.Covered.back().Last + 1) {
                coverage.Covered.back().Last = std::max(coverage.Covered.back().Last, span.Last);
            } else {
                coverage.Covered.push_back(span);
            }
        }
    }
    // Holes come from GapsWithin over the span from the first covered hour to the last; with
    // nothing covered there are no holes.
    if (!coverage.Covered.empty()) {
        coverage.Holes = GapsWithin(coverage.Covered,
                                    {coverage.Covered.front().First, coverage.Covered.back().Last});
    }
    return coverage;
}

std::vector<ConflictHour> SqliteHistory::Conflicts(std::optional<SerialNumber> serial) const {
    std::vector<ConflictHour> conflicts;
    SqliteStatement& query = queries_->Conflicts;
    SqliteStatement::Use use(query);
    // Binding NULL makes the query's `?1 IS NULL` true, so conflicts of every controller are
    // listed.
    if (serial) {
        query.Bind(1, std::int64_t(*serial));
    } else {
        query.BindNull(1);
    }
    while (query.Step()) {
        const Row row(query, path_);
        AddConflictVersion(conflicts, row);
    }
    // AddConflictVersion gathers the rows one by one; CountConflictVersions runs over the whole
    // list only after the last row.
    CountConflictVersions(conflicts);
    return conflicts;
}

std::vector<ReadSummary> SqliteHistory::Reads(SerialNumber serial) const {
    std::vector<ReadSummary> reads;
    SqliteStatement& query = queries_->Reads;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    while (query.Step()) {
        const Row row(query, path_);
        ReadSummary& r = reads.emplace_back();
        r.Id = row(0, StoredValue::ReadId);
        // Columns 1 to 5 hold the identity as it was when the read began, not the controller's
        // latest. EndedAt is empty while the read is running.
        r.Controller = row.Controller(1);
        r.Requested = {row(6, StoredValue::Hour), row(7, StoredValue::Hour)};
        r.StartedAt = row(8, StoredValue::Time);
        r.EndedAt = row.Optional(9, StoredValue::Time);
        r.State = ReadStateOf(query.Text(10), path_);
        r.Hours = int(row(11, StoredValue::Count));
        r.Records = int(row(12, StoredValue::Count));
        r.NewHours = int(row(13, StoredValue::Count));
    }
    return reads;
}

IntegrityReport SqliteHistory::CheckIntegrity() const {
    return history::CheckIntegrity(*store_->Connection);
}

// --- configuration snapshots --------------------------------------------------------

SnapshotId SqliteHistory::StoreSnapshot(const ControllerIdentity& controller, SnapshotKind kind,
                                        UnixTime takenAt, const std::string& user,
                                        const std::string& configuration) {
    Changes& w = Writing();
    // All checks, including the configuration's size, come before the transaction. Each call
    // inserts a new row; nothing is matched against snapshots stored earlier.
    Checked(takenAt, StoredValue::Time, path_);
    Checked(controller.Address, StoredValue::Address, path_);
    CheckConfigurationSize(configuration, path_);
    WriteTransaction transaction(*store_->Connection);
    SeeController(w, controller, takenAt);
    w.InsertSnapshot.Bind(1, std::int64_t(controller.Serial))
        .Bind(2, takenAt)
        .Bind(3, std::string(SnapshotKindName(kind)))
        .Bind(4, controller.Port)
        .Bind(5, std::int64_t(controller.Address))
        .Bind(6, user)
        .Bind(7, configuration)
        .Run();
    // The snapshot's id is its rowid, read before Commit.
    const SnapshotId id = store_->Connection->LastInsertedRow();
    transaction.Commit();
    return id;
}

// Shared by the list query and the single query, which select the same first seven columns in the
// same order.
SnapshotHeader SqliteHistory::SnapshotHeaderOf(const SqliteStatement& query) const {
    const Row row(query, path_);
    SnapshotHeader header;
    header.Id = row(0, StoredValue::ReadId);
    header.Serial = SerialNumber(row(1, StoredValue::Serial));
    header.TakenAt = row(2, StoredValue::Time);
    header.Kind = SnapshotKindOf(query.Text(3), path_);
    header.Port = row.Text(4);
    header.Address = int(row(5, StoredValue::Address));
    header.User = row.Text(6);
    return header;
}

std::vector<SnapshotHeader> SqliteHistory::Snapshots(SerialNumber serial) const {
    std::vector<SnapshotHeader> snapshots;
    if (!queries_->Snapshots) {
        return snapshots;
    }
    SqliteStatement& query = *queries_->Snapshots;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    while (query.Step()) {
        snapshots.push_back(SnapshotHeaderOf(query));
    }
    return snapshots;
}

std::optional<Snapshot> SqliteHistory::SnapshotOf(SnapshotId id) const {
    if (!queries_->SnapshotOf) {
        return std::nullopt;
    }
    SqliteStatement& query = *queries_->SnapshotOf;
    SqliteStatement::Use use(query);
    query.Bind(1, id);
    if (!query.Step()) {
        return std::nullopt;
    }
    Snapshot snapshot{SnapshotHeaderOf(query), query.Text(7)};
    // The stored configuration goes through the same size check on the way out as it did on
    // storing.
    CheckConfigurationSize(snapshot.Configuration, path_);
    return snapshot;
}

// --- sites -----------------------------------------------------------------------

std::optional<Site> SqliteHistory::SiteOf(SerialNumber serial) const {
    if (!queries_->SiteOf) {
        return std::nullopt;
    }
    SqliteStatement& query = *queries_->SiteOf;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    if (!query.Step()) {
        return std::nullopt;
    }
    const Row row(query, path_);
    return Site{row.Text(0), row.Text(1), row.Text(2)};
}

void SqliteHistory::SetSite(SerialNumber serial, const Site& site) {
    Changes& w = Writing();
    CheckSiteTexts(site, path_);
    WriteTransaction transaction(*store_->Connection);
    // A Site equal to a default-built one removes the row instead of storing empty texts.
    if (site == Site{}) {
        w.RemoveSite.Bind(1, std::int64_t(serial)).Run();
    } else {
        // INSERT OR REPLACE overwrites a row that clashes on a unique key instead of failing.
        w.SetSite.Bind(1, std::int64_t(serial))
            .Bind(2, site.Name)
            .Bind(3, site.Address)
            .Bind(4, site.Organisation)
            .Run();
    }
    transaction.Commit();
}

std::vector<std::pair<SerialNumber, Site>> SqliteHistory::Sites() const {
    std::vector<std::pair<SerialNumber, Site>> sites;
    if (!queries_->Sites) {
        return sites;
    }
    SqliteStatement& query = *queries_->Sites;
    SqliteStatement::Use use(query);
    while (query.Step()) {
        const Row row(query, path_);
        sites.emplace_back(SerialNumber(row(0, StoredValue::Serial)),
                           Site{row.Text(1), row.Text(2), row.Text(3)});
    }
    return sites;
}

} // namespace kt41::history
