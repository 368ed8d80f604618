#pragma once

#include "ArchiveHistory.h"
#include "StoreOptions.h"

#include <filesystem>
#include <memory>

namespace kt41::history {

struct OpenedStore;
class SqliteStatement;
class StoreSummaries;

// The archive history in an SQLite file (docs/history.md has its tables).
// The file is written ahead (WAL) with a synced commit per stored hour: what
// a store call returned survives a killed program and a power loss, and the
// file always opens again.
class SqliteHistory final : public ArchiveHistory {
public:
    // Opens the history in `file` (StoreOpening.h says what is checked and
    // refused, for storing and for listing). For storing, the file and its
    // folder are made when missing and an older schema is brought up to date
    // (`progress` hears of it); a listing changes nothing. Raises HistoryError
    // for a file it must not use, which it leaves unchanged, or when the file
    // cannot be opened or made.
    explicit SqliteHistory(const std::filesystem::path& file,
                           StoreAccess access = StoreAccess::Store,
                           const StoreProgress& progress = {});
    ~SqliteHistory() override;

    std::string Location() const override;
    ReadId BeginRead(const ControllerIdentity& controller, HourSpan requested,
                     UnixTime startedAt) override;
    StoreOutcome StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) override;
    void EndRead(ReadId read, ReadEnd end, UnixTime endedAt) override;
    std::vector<StoredHour> Records(SerialNumber serial, HourSpan range) const override;
    std::optional<HourNumber> NewestRecordHour(SerialNumber serial) const override;
    std::vector<ControllerSummary> Controllers() const override;
    Coverage CoverageOf(SerialNumber serial) const override;
    std::vector<ConflictHour> Conflicts(std::optional<SerialNumber> serial) const override;
    std::vector<ReadSummary> Reads(SerialNumber serial) const override;
    IntegrityReport CheckIntegrity() const override;
    SnapshotId StoreSnapshot(const ControllerIdentity& controller, SnapshotKind kind,
                             UnixTime takenAt, const std::string& user,
                             const std::string& configuration) override;
    std::vector<SnapshotHeader> Snapshots(SerialNumber serial) const override;
    std::optional<Snapshot> SnapshotOf(SnapshotId id) const override;
    std::optional<Site> SiteOf(SerialNumber serial) const override;
    void SetSite(SerialNumber serial, const Site& site) override;
    std::vector<std::pair<SerialNumber, Site>> Sites() const override;

private:
    struct Queries;
    struct Changes;

    Changes& Writing();
    SerialNumber RunningReadSerial(ReadId read);
    void SeeController(Changes& w, const ControllerIdentity& controller, UnixTime seenAt);
    SnapshotHeader SnapshotHeaderOf(const SqliteStatement& query) const;

    std::string path_;
    std::unique_ptr<OpenedStore> store_;
    std::unique_ptr<Queries> queries_;
    std::unique_ptr<Changes> changes_; // storing only
};

} // namespace kt41::history
