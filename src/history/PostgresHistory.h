#pragma once

#include "ArchiveHistory.h"
#include "StoreOptions.h"

#include <memory>
#include <string>

namespace kt41::history {

class PostgresConnection;
class PostgresResult;

// The archive history in a PostgreSQL database that several computers share
// (docs/history.md has its tables): the same tables, views, merge rules and
// schema versions as SqliteHistory. Each stored hour is one transaction that
// holds the lock of its controller's serial number, so that programs storing
// the same controller at once lose nothing and duplicate nothing.
class PostgresHistory final : public ArchiveHistory {
public:
    // Connects to the database of the libpq connection URI `uri`. For
    // storing, an empty database gets the history's tables and an older one
    // is brought up to date (`progress` hears of it); a listing changes
    // nothing. Raises HistoryError when the server cannot be reached or
    // refuses, or for a database that is not a history or is newer, which it
    // leaves unchanged.
    explicit PostgresHistory(const std::string& uri, StoreAccess access = StoreAccess::Store,
                             const StoreProgress& progress = {});
    ~PostgresHistory() override;

    // The schema version the database had when it was opened for storing
    // (0: its tables were made now).
    int FoundVersion() const { return foundVersion_; }

    std::string Location() const override;
    ReadId BeginRead(const ControllerIdentity& controller, HourSpan requested,
                     UnixTime startedAt) override;
    StoreOutcome StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) override;
    std::vector<StoreOutcome> StoreHours(ReadId read, const std::vector<TimedHour>& hours) override;
    void EndRead(ReadId read, ReadEnd end, UnixTime endedAt) override;
    std::vector<StoredHour> Records(SerialNumber serial, HourSpan range) const override;
    std::optional<HourNumber> NewestRecordHour(SerialNumber serial) const override;
    std::vector<ControllerSummary> Controllers() const override;
    Coverage CoverageOf(SerialNumber serial) const override;
    std::vector<ConflictHour> Conflicts(std::optional<SerialNumber> serial) const override;
    std::vector<ReadSummary> Reads(SerialNumber serial) const override;
    // The summary rows checked against the records they sum up (the server
    // looks after its own pages).
    IntegrityReport CheckIntegrity() const override;
    // A snapshot the database holds already (the same controller, time, kind
    // and configuration) is not stored again: its number is given.
    SnapshotId StoreSnapshot(const ControllerIdentity& controller, SnapshotKind kind,
                             UnixTime takenAt, const std::string& user,
                             const std::string& configuration) override;
    std::vector<SnapshotHeader> Snapshots(SerialNumber serial) const override;
    std::optional<Snapshot> SnapshotOf(SnapshotId id) const override;
    std::optional<Site> SiteOf(SerialNumber serial) const override;
    void SetSite(SerialNumber serial, const Site& site) override;
    std::vector<std::pair<SerialNumber, Site>> Sites() const override;

private:
    void Writable() const;
    void AddCoveredHour(SerialNumber serial, HourNumber hour);
    // The running read's controller, locked until the caller's commit.
    SerialNumber LockRunningRead(ReadId read);
    // Stores an hour inside the caller's transaction.
    StoreOutcome StoreInTransaction(ReadId read, SerialNumber serial, const ArchiveHour& hour,
                                    UnixTime readAt);
    SnapshotHeader SnapshotHeaderOf(const PostgresResult& result, int row) const;

    std::string uri_;
    std::unique_ptr<PostgresConnection> db_;
    bool storing_ = false;
    int foundVersion_ = 0;
};

} // namespace kt41::history
