#pragma once

#include "ArchiveHistory.h"

#include <filesystem>
#include <memory>

namespace kt41::history {

class SqliteConnection;

// The archive history in an SQLite file (docs/history.md has its tables).
// The file is written ahead (WAL) with synchronous NORMAL and a transaction
// per stored hour: a killed program loses nothing committed, a power loss at
// most the last hours, and the file always opens again.
class SqliteHistory final : public ArchiveHistory {
public:
    // Opens the history in `file`, creating the file and its folder when
    // missing, and brings an older schema up to date. Raises HistoryError for a
    // file it must not use (another program's file, a damaged or newer store),
    // which it leaves unchanged, or when the file cannot be opened or made.
    explicit SqliteHistory(const std::filesystem::path& file);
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

private:
    struct Statements;

    SerialNumber RunningReadSerial(ReadId read);

    std::unique_ptr<SqliteConnection> db_;
    std::unique_ptr<Statements> statements_;
};

} // namespace kt41::history
