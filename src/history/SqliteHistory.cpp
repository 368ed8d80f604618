#include "SqliteHistory.h"

#include "SqliteConnection.h"
#include "StoreFileCheck.h"
#include "StoreSchema.h"

#include <map>
#include <stdexcept>
#include <system_error>

namespace kt41::history {

namespace fs = std::filesystem;

namespace {

// The content columns of a record row, in the order ContentAt reads them and
// BindContent binds them.
const std::string kContent =
    "found, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, "
    "input_type1, input_type2, input_type3, input_type4";
constexpr int kContentColumnCount = 1 + 18 + 4;

// What a stored hour's row says, from column `first` on: its record, or none
// for "no record".
std::optional<RecordContent> ContentAt(const SqliteStatement& row, int first) {
    if (row.Integer(first) == 0) {
        return std::nullopt;
    }
    RecordContent content;
    for (std::size_t w = 0; w < content.Words.size(); ++w) {
        content.Words[w] = std::uint16_t(row.Integer(first + 1 + int(w)));
    }
    for (std::size_t i = 0; i < content.Types.size(); ++i) {
        content.Types[i] = std::uint8_t(row.Integer(first + 19 + int(i)));
    }
    return content;
}

// Binds a content to the parameters from `first` on (found, words, types).
void BindContent(SqliteStatement& statement, int first,
                 const std::optional<RecordContent>& content) {
    statement.Bind(first, std::int64_t(content ? 1 : 0));
    for (int k = 1; k < kContentColumnCount; ++k) {
        if (!content) {
            statement.BindNull(first + k);
        } else if (k <= 18) {
            statement.Bind(first + k, std::int64_t(content->Words[std::size_t(k - 1)]));
        } else {
            statement.Bind(first + k, std::int64_t(content->Types[std::size_t(k - 19)]));
        }
    }
}

const char* StateName(ReadState state) {
    switch (state) {
    case ReadState::Running:
        return "running";
    case ReadState::Finished:
        return "finished";
    case ReadState::Stopped:
        return "stopped";
    }
    return "running";
}

ReadState StateOf(const std::string& name) {
    if (name == "finished") {
        return ReadState::Finished;
    }
    return name == "stopped" ? ReadState::Stopped : ReadState::Running;
}

// The connection to `file`: an existing file is looked at read-only first and
// opened for writing only when it may be used; a missing one is made, with its
// folder.
std::unique_ptr<SqliteConnection> OpenStoreFile(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw HistoryError(HistoryFaultOfErrno(error.value()), file.string(), error.message());
    }
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            throw HistoryError(HistoryFault::NotAStore, file.string(), "not a regular file");
        }
        CheckExistingStore(file);
        return std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::ReadWrite);
    }
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
        if (error) {
            throw HistoryError(HistoryFaultOfErrno(error.value()), file.string(), error.message());
        }
    }
    return std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::Create);
}

} // namespace

// Every statement the store runs, prepared once per connection.
struct SqliteHistory::Statements {
    explicit Statements(SqliteConnection& db)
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
          ReadOf(db, "SELECT serial, state FROM reads WHERE id = ?1"),
          VersionsOf(db,
                     "SELECT id, " + kContent + " FROM records WHERE serial = ?1 AND hour = ?2"),
          InsertRecord(db,
                       "INSERT INTO records (serial, hour, first_read, first_read_at, "
                       "last_read, last_read_at, " +
                           kContent +
                           ") VALUES (?1, ?2, ?3, ?4, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                           "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, "
                           "?27)"),
          TouchRecord(db, "UPDATE records SET last_read = ?2, last_read_at = ?3 WHERE id = ?1"),
          DeleteRecord(db, "DELETE FROM records WHERE id = ?1"),
          CountHour(db, "UPDATE reads SET hours = hours + 1, records = records + ?2, "
                        "new_hours = new_hours + ?3 WHERE id = ?1"),
          EndRead(db, "UPDATE reads SET state = ?2, ended_at = ?3 "
                      "WHERE id = ?1 AND state = 'running'"),
          // The version shown of each hour: the rule is the view's, which
          // sqlite3 users see as well.
          RecordsIn(db, "SELECT hour, first_read_at, last_read, last_read_at, versions, " +
                            kContent +
                            " FROM shown_records WHERE serial = ?1 AND hour BETWEEN ?2 AND ?3 "
                            "ORDER BY hour"),
          NewestRecordHour(db, "SELECT max(hour) FROM records WHERE serial = ?1 AND found = 1"),
          Controllers(db, "SELECT serial, model, version, last_port, last_address, first_seen, "
                          "last_seen FROM controllers ORDER BY serial"),
          HoursOf(db, "SELECT DISTINCT hour FROM records WHERE serial = ?1 ORDER BY hour"),
          Conflicts(db, "SELECT serial, hour, first_read_at, last_read, last_read_at, " + kContent +
                            " FROM records AS r JOIN conflicts AS c USING (serial, hour) "
                            "WHERE ?1 IS NULL OR r.serial = ?1 "
                            "ORDER BY r.serial, r.hour, r.last_read DESC, r.id DESC"),
          Reads(db, "SELECT id, serial, model, version, port, address, first_hour, last_hour, "
                    "started_at, ended_at, state, hours, records, new_hours FROM reads "
                    "WHERE serial = ?1 ORDER BY id") {}

    SqliteStatement SeeController;
    SqliteStatement InsertRead;
    SqliteStatement ReadOf;
    SqliteStatement VersionsOf;
    SqliteStatement InsertRecord;
    SqliteStatement TouchRecord;
    SqliteStatement DeleteRecord;
    SqliteStatement CountHour;
    SqliteStatement EndRead;
    SqliteStatement RecordsIn;
    SqliteStatement NewestRecordHour;
    SqliteStatement Controllers;
    SqliteStatement HoursOf;
    SqliteStatement Conflicts;
    SqliteStatement Reads;
};

SqliteHistory::SqliteHistory(const fs::path& file) : db_(OpenStoreFile(file)) {
    // WAL keeps the file readable whatever moment a writer is killed at, and
    // lets readers (another program showing the history) go on during a
    // write. Where the file system cannot share the WAL index (some network
    // file systems), the rollback journal with a synced commit stands in.
    const bool wal = db_->QueryText("PRAGMA journal_mode = WAL") == "wal";
    db_->Execute(wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
    db_->Execute("PRAGMA foreign_keys = ON");
    UpgradeSchema(*db_);
    statements_ = std::make_unique<Statements>(*db_);
}

SqliteHistory::~SqliteHistory() = default;

std::string SqliteHistory::Location() const {
    return db_->Path();
}

ReadId SqliteHistory::BeginRead(const ControllerIdentity& controller, HourSpan requested,
                                UnixTime startedAt) {
    WriteTransaction transaction(*db_);
    SqliteStatement& see = statements_->SeeController;
    see.Bind(1, std::int64_t(controller.Serial))
        .Bind(2, std::int64_t(controller.Model))
        .Bind(3, std::int64_t(controller.Version))
        .Bind(4, controller.Port)
        .Bind(5, std::int64_t(controller.Address))
        .Bind(6, startedAt)
        .Run();
    SqliteStatement& insert = statements_->InsertRead;
    insert.Bind(1, std::int64_t(controller.Serial))
        .Bind(2, std::int64_t(controller.Model))
        .Bind(3, std::int64_t(controller.Version))
        .Bind(4, controller.Port)
        .Bind(5, std::int64_t(controller.Address))
        .Bind(6, requested.First)
        .Bind(7, requested.Last)
        .Bind(8, startedAt)
        .Run();
    const ReadId read = db_->LastInsertedRow();
    transaction.Commit();
    return read;
}

SerialNumber SqliteHistory::RunningReadSerial(ReadId read) {
    SqliteStatement& query = statements_->ReadOf;
    SqliteStatement::Use use(query);
    query.Bind(1, read);
    if (!query.Step()) {
        throw std::invalid_argument("archive history: no read " + std::to_string(read));
    }
    if (StateOf(query.Text(1)) != ReadState::Running) {
        throw std::invalid_argument("archive history: read " + std::to_string(read) + " has ended");
    }
    return SerialNumber(query.Integer(0));
}

StoreOutcome SqliteHistory::StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) {
    WriteTransaction transaction(*db_);
    const SerialNumber serial = RunningReadSerial(read);

    std::optional<std::int64_t> same;     // the row holding this very content
    std::optional<std::int64_t> noRecord; // the row of an earlier "no record"
    bool recordStored = false;
    {
        SqliteStatement& versions = statements_->VersionsOf;
        SqliteStatement::Use use(versions);
        versions.Bind(1, std::int64_t(serial)).Bind(2, hour.Hour);
        while (versions.Step()) {
            const std::optional<RecordContent> content = ContentAt(versions, 1);
            if (content == hour.Record) {
                same = versions.Integer(0);
            }
            if (content) {
                recordStored = true;
            } else {
                noRecord = versions.Integer(0);
            }
        }
    }

    StoreOutcome outcome = StoreOutcome::New;
    if (same) {
        // Read again as stored: kept once, and shown again should another
        // content have been read in between.
        statements_->TouchRecord.Bind(1, *same).Bind(2, read).Bind(3, readAt).Run();
        outcome = StoreOutcome::Same;
    } else if (!hour.Record && recordStored) {
        outcome = StoreOutcome::KeptRecord;
    } else {
        SqliteStatement& insert = statements_->InsertRecord;
        insert.Bind(1, std::int64_t(serial)).Bind(2, hour.Hour).Bind(3, read).Bind(4, readAt);
        BindContent(insert, 5, hour.Record);
        insert.Run();
        if (noRecord) {
            // The controller had nothing for the hour when it was read
            // before; now it has. An hour keeps either "no record" or records.
            statements_->DeleteRecord.Bind(1, *noRecord).Run();
        }
        outcome = recordStored ? StoreOutcome::Conflict : StoreOutcome::New;
    }
    const bool newRecord = outcome == StoreOutcome::New && hour.Record;
    statements_->CountHour.Bind(1, read)
        .Bind(2, std::int64_t(hour.Record ? 1 : 0))
        .Bind(3, std::int64_t(newRecord ? 1 : 0))
        .Run();
    transaction.Commit();
    return outcome;
}

void SqliteHistory::EndRead(ReadId read, ReadEnd end, UnixTime endedAt) {
    const ReadState state = end == ReadEnd::Finished ? ReadState::Finished : ReadState::Stopped;
    statements_->EndRead.Bind(1, read).Bind(2, std::string(StateName(state))).Bind(3, endedAt);
    statements_->EndRead.Run();
    if (db_->Changes() == 0) {
        throw std::invalid_argument("archive history: no running read " + std::to_string(read));
    }
}

std::vector<StoredHour> SqliteHistory::Records(SerialNumber serial, HourSpan range) const {
    std::vector<StoredHour> hours;
    SqliteStatement& query = statements_->RecordsIn;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial)).Bind(2, range.First).Bind(3, range.Last);
    while (query.Step()) {
        StoredHour& stored = hours.emplace_back();
        stored.Entry = {query.Integer(0), ContentAt(query, 5)};
        stored.FirstReadAt = query.Integer(1);
        stored.LastRead = query.Integer(2);
        stored.LastReadAt = query.Integer(3);
        stored.Versions = int(query.Integer(4));
    }
    return hours;
}

std::optional<HourNumber> SqliteHistory::NewestRecordHour(SerialNumber serial) const {
    SqliteStatement& query = statements_->NewestRecordHour;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    return query.Step() ? query.OptionalInteger(0) : std::nullopt;
}

std::vector<ControllerSummary> SqliteHistory::Controllers() const {
    std::vector<ControllerSummary> controllers;
    SqliteStatement& query = statements_->Controllers;
    SqliteStatement::Use use(query);
    while (query.Step()) {
        ControllerSummary& c = controllers.emplace_back();
        c.Identity.Serial = SerialNumber(query.Integer(0));
        c.Identity.Model = std::uint16_t(query.Integer(1));
        c.Identity.Version = std::uint16_t(query.Integer(2));
        c.Identity.Port = query.Text(3);
        c.Identity.Address = int(query.Integer(4));
        c.FirstSeen = query.Integer(5);
        c.LastSeen = query.Integer(6);
    }
    return controllers;
}

Coverage SqliteHistory::CoverageOf(SerialNumber serial) const {
    std::vector<HourNumber> hours;
    {
        SqliteStatement& query = statements_->HoursOf;
        SqliteStatement::Use use(query);
        query.Bind(1, std::int64_t(serial));
        while (query.Step()) {
            hours.push_back(query.Integer(0));
        }
    }
    Coverage coverage;
    coverage.Covered = SpansOf(hours);
    if (!coverage.Covered.empty()) {
        coverage.Holes = GapsWithin(coverage.Covered,
                                    {coverage.Covered.front().First, coverage.Covered.back().Last});
    }
    return coverage;
}

std::vector<ConflictHour> SqliteHistory::Conflicts(std::optional<SerialNumber> serial) const {
    std::vector<ConflictHour> conflicts;
    SqliteStatement& query = statements_->Conflicts;
    SqliteStatement::Use use(query);
    if (serial) {
        query.Bind(1, std::int64_t(*serial));
    } else {
        query.BindNull(1);
    }
    while (query.Step()) {
        const auto rowSerial = SerialNumber(query.Integer(0));
        const HourNumber hour = query.Integer(1);
        if (conflicts.empty() || conflicts.back().Serial != rowSerial ||
            conflicts.back().Hour != hour) {
            conflicts.push_back({rowSerial, hour, {}});
        }
        StoredHour& version = conflicts.back().Versions.emplace_back();
        version.Entry = {hour, ContentAt(query, 5)};
        version.FirstReadAt = query.Integer(2);
        version.LastRead = query.Integer(3);
        version.LastReadAt = query.Integer(4);
    }
    for (ConflictHour& c : conflicts) {
        for (StoredHour& version : c.Versions) {
            version.Versions = int(c.Versions.size());
        }
    }
    return conflicts;
}

std::vector<ReadSummary> SqliteHistory::Reads(SerialNumber serial) const {
    std::vector<ReadSummary> reads;
    SqliteStatement& query = statements_->Reads;
    SqliteStatement::Use use(query);
    query.Bind(1, std::int64_t(serial));
    while (query.Step()) {
        ReadSummary& r = reads.emplace_back();
        r.Id = query.Integer(0);
        r.Controller.Serial = SerialNumber(query.Integer(1));
        r.Controller.Model = std::uint16_t(query.Integer(2));
        r.Controller.Version = std::uint16_t(query.Integer(3));
        r.Controller.Port = query.Text(4);
        r.Controller.Address = int(query.Integer(5));
        r.Requested = {query.Integer(6), query.Integer(7)};
        r.StartedAt = query.Integer(8);
        r.EndedAt = query.OptionalInteger(9);
        r.State = StateOf(query.Text(10));
        r.Hours = int(query.Integer(11));
        r.Records = int(query.Integer(12));
        r.NewHours = int(query.Integer(13));
    }
    return reads;
}

} // namespace kt41::history
