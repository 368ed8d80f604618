#pragma once

#include "OpenArchiveHistory.h"
#include "history/ArchiveHistory.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kt41::service {

// Which way a transfer goes between the computer's own history and the
// company's on a server.
enum class TransferDirection {
    Push, // every hour of the file the server lacks goes to the server
    Pull, // every hour of the server the file lacks comes into the file
};

struct TransferRequest {
    TransferDirection Direction = TransferDirection::Push;
    HistoryLocation Local;  // the computer's history (nothing named: the user's own)
    HistoryLocation Server; // the company's (a postgresql:// URI)
    // One controller, or (nothing) every controller the source knows.
    std::optional<history::SerialNumber> Serial;
    // The computer's history already open for storing (the window's), used
    // instead of opening Local again.
    history::ArchiveHistory* LocalStore = nullptr;
};

// What a transfer moved, and how it ended.
struct TransferOutcome {
    int Controllers = 0; // controllers with hours moved
    int Hours = 0;       // hours moved (each record of an hour with several counts)
    int Pending = 0;     // hours still to move when it stopped
    int Snapshots = 0;   // configurations moved
    int Sites = 0;       // sites given or replaced
    bool Cancelled = false;
    // Why it stopped early: a store that cannot be opened or failed, in
    // Russian. What was moved before stays moved.
    std::optional<std::string> Fault;

    bool Complete() const { return !Cancelled && !Fault; }
};

// A push or a pull, run one step at a time so that a window keeps its events
// and a Ctrl+C is heard between two steps:
//  1. both stores are opened (the source for listing, the target for
//     storing: a file or a database's tables made when missing);
//  2. the source's controllers are compared with the target's, each in one
//     step: the hours, and each record of an hour read with several, that the
//     target lacks;
//  3. the source's sites replace the target's where they differ, and the
//     configurations stored of each controller that the target lacks are
//     stored there (the same time, kind and configuration: the same one);
//  4. the hours are stored in the target a batch at a time (one transaction
//     each), oldest record of an hour first, each with when it was read, as
//     one read per controller, so the merge rules decide as for any read:
//     nothing the target holds is stored twice, "no record" never hides a
//     record. Of an hour with several records both sides show the one read
//     last: when the target's own was read after what comes, it is stored
//     again in a second read, which makes it the shown one again.
// Stopping at any point leaves a consistent target (the read ends as
// stopped); run again, the transfer moves only what is still missing, and a
// transfer with nothing missing moves nothing and writes nothing.
class HistoryTransfer {
public:
    using Clock = std::function<hours::UnixTime()>;

    explicit HistoryTransfer(TransferRequest request, Clock clock = {});
    ~HistoryTransfer();
    HistoryTransfer(const HistoryTransfer&) = delete;
    HistoryTransfer& operator=(const HistoryTransfer&) = delete;

    bool Done() const;
    void Step();
    // No step after this one; what was moved stays moved.
    void Cancel() { cancelled_ = true; }

    // Ends the target's open read and tells how the transfer went; later
    // calls give the same outcome.
    const TransferOutcome& Finish();

    // Progress: the hours found missing so far and those moved; the
    // controllers compared and all of them.
    int HoursToMove() const { return total_; }
    int HoursMoved() const { return outcome_.Hours; }
    int ControllersCompared() const { return int(compared_); }
    int ControllersToCompare() const { return int(sources_.size()); }
    bool Comparing() const { return phase_ == Phase::Compare; }
    // Where the hours go, and come from, for the log.
    std::string SourceText() const;
    std::string TargetText() const;

    // Hours stored per step (one transaction).
    static constexpr std::size_t kBatch = 200;

private:
    enum class Phase { Open, Compare, Move, Done };
    struct Plan;

    void Open();
    void Compare();
    void Move();
    void MoveSites();
    void EndReads(history::ReadEnd end);
    hours::UnixTime Now() const;
    void Failed(const std::string& text);

    TransferRequest request_;
    Clock clock_;
    std::unique_ptr<history::ArchiveHistory> opened_[2]; // what the transfer opened itself
    history::ArchiveHistory* source_ = nullptr;
    history::ArchiveHistory* target_ = nullptr;
    std::vector<history::ControllerSummary> sources_;
    std::size_t compared_ = 0;
    std::vector<Plan> plans_;
    std::size_t plan_ = 0;
    std::size_t next_ = 0; // the next hour of the plan to move
    std::optional<history::ReadId> read_;
    std::optional<history::ReadId> reshowRead_;
    Phase phase_ = Phase::Open;
    int total_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    TransferOutcome outcome_;
};

} // namespace kt41::service
