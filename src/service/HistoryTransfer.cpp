#include "HistoryTransfer.h"

#include "catalogue/HistoryTexts.h"
#include "catalogue/ModelTexts.h"
#include "history/HistoryError.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace kt41::service {

namespace {

// The records of each hour a store holds of a controller, newest first; an
// hour read with one record or "no record" has that one.
using HourVersions = std::map<history::HourNumber, std::vector<history::StoredHour>>;

HourVersions VersionsOf(const history::ArchiveHistory& store, history::SerialNumber serial) {
    HourVersions versions;
    const history::Coverage coverage = store.CoverageOf(serial);
    if (coverage.Covered.empty()) {
        return versions;
    }
    const history::HourSpan all{coverage.Covered.front().First, coverage.Covered.back().Last};
    for (const history::StoredHour& hour : store.Records(serial, all)) {
        versions[hour.Entry.Hour] = {hour};
    }
    for (history::ConflictHour& conflict : store.Conflicts(serial)) {
        versions[conflict.Hour] = std::move(conflict.Versions);
    }
    return versions;
}

// The snapshots of a controller the source holds and the target lacks, oldest
// first. A snapshot is the same on both sides when its time, kind and
// configuration are: the numbers are each store's own.
std::vector<history::Snapshot> MissingSnapshots(const history::ArchiveHistory& source,
                                                const history::ArchiveHistory& target,
                                                history::SerialNumber serial) {
    const std::vector<history::SnapshotHeader> held = target.Snapshots(serial);
    std::vector<history::Snapshot> missing;
    for (const history::SnapshotHeader& header : source.Snapshots(serial)) {
        const std::optional<history::Snapshot> snapshot = source.SnapshotOf(header.Id);
        if (!snapshot) {
            continue;
        }
        const bool holds = std::any_of(held.begin(), held.end(), [&](const auto& h) {
            if (h.TakenAt != header.TakenAt || h.Kind != header.Kind) {
                return false;
            }
            const std::optional<history::Snapshot> theirs = target.SnapshotOf(h.Id);
            return theirs && theirs->Configuration == snapshot->Configuration;
        });
        if (!holds) {
            missing.push_back(*snapshot);
        }
    }
    std::reverse(missing.begin(), missing.end());
    return missing;
}

} // namespace

// The hours of one controller the target lacks, in the order they are stored.
struct HistoryTransfer::Plan {
    history::ControllerIdentity Controller;
    std::vector<history::TimedHour> Hours;
    // Per hour: the target's own record of it, read later than what comes
    // from the source, to be shown again after it (a store shows the record
    // its latest read stored, so this goes in a second read, begun after the
    // first).
    std::vector<std::optional<history::TimedHour>> Reshow;
    // The configurations stored of it that the target lacks.
    std::vector<history::Snapshot> Snapshots;
    bool SnapshotsMoved = false;
};

HistoryTransfer::HistoryTransfer(TransferRequest request, Clock clock)
    : request_(std::move(request)), clock_(std::move(clock)) {}

HistoryTransfer::~HistoryTransfer() {
    Finish();
}

std::string HistoryTransfer::SourceText() const {
    return LocationText(request_.Direction == TransferDirection::Push ? request_.Local
                                                                      : request_.Server);
}

std::string HistoryTransfer::TargetText() const {
    return LocationText(request_.Direction == TransferDirection::Push ? request_.Server
                                                                      : request_.Local);
}

bool HistoryTransfer::Done() const {
    return phase_ == Phase::Done || cancelled_;
}

void HistoryTransfer::Step() {
    if (Done()) {
        return;
    }
    try {
        switch (phase_) {
        case Phase::Open:
            Open();
            break;
        case Phase::Compare:
            Compare();
            break;
        case Phase::Move:
            Move();
            break;
        case Phase::Done:
            break;
        }
    } catch (const history::HistoryError& error) {
        Failed(error.what());
    }
}

void HistoryTransfer::Open() {
    const bool push = request_.Direction == TransferDirection::Push;
    const auto open = [&](const HistoryLocation& where, history::StoreAccess access,
                          std::unique_ptr<history::ArchiveHistory>& owner) {
        if (&where == &request_.Local && request_.LocalStore != nullptr) {
            return request_.LocalStore;
        }
        owner = OpenArchiveHistory(where, access);
        return owner.get();
    };
    source_ = open(push ? request_.Local : request_.Server, history::StoreAccess::List, opened_[0]);
    target_ =
        open(push ? request_.Server : request_.Local, history::StoreAccess::Store, opened_[1]);
    for (const history::ControllerSummary& c : source_->Controllers()) {
        if (!request_.Serial || c.Identity.Serial == *request_.Serial) {
            sources_.push_back(c);
        }
    }
    if (request_.Serial && sources_.empty()) {
        Failed("в журнале " + catalogue::QuotedLocation(source_->Location()) + " нет прибора № " +
               catalogue::SerialNumberText(*request_.Serial));
        return;
    }
    phase_ = Phase::Compare;
}

void HistoryTransfer::Compare() {
    if (compared_ == sources_.size()) {
        MoveSites();
        phase_ = Phase::Move;
        return;
    }
    const history::ControllerSummary& controller = sources_[compared_++];
    const history::SerialNumber serial = controller.Identity.Serial;
    const HourVersions theirs = VersionsOf(*target_, serial);
    Plan plan{controller.Identity, {}, {}, MissingSnapshots(*source_, *target_, serial), false};
    for (const auto& [hour, versions] : VersionsOf(*source_, serial)) {
        const auto held = theirs.find(hour);
        const auto holds = [&](const std::optional<history::RecordContent>& content) {
            if (held == theirs.end()) {
                return false;
            }
            // "No record" never hides a record: an hour the target holds
            // anything of needs no "no record".
            return !content || std::any_of(held->second.begin(), held->second.end(),
                                           [&](const history::StoredHour& h) {
                                               return h.Entry.Record == content;
                                           });
        };
        std::vector<const history::StoredHour*> missing;
        for (const history::StoredHour& v : versions) {
            if (!holds(v.Entry.Record)) {
                missing.push_back(&v);
            }
        }
        if (missing.empty()) {
            continue;
        }
        // The most recently read record is shown, on both sides: the missing
        // ones oldest first, and the target's own again after them when it
        // was read later than all of them.
        std::stable_sort(missing.begin(), missing.end(), [](const auto* x, const auto* y) {
            return x->LastReadAt < y->LastReadAt;
        });
        for (const history::StoredHour* v : missing) {
            plan.Hours.push_back({v->Entry, v->LastReadAt});
            plan.Reshow.emplace_back();
        }
        if (held != theirs.end()) {
            const history::StoredHour& shown = held->second.front();
            if (shown.Entry.Record && shown.LastReadAt > missing.back()->LastReadAt) {
                plan.Reshow.back() = history::TimedHour{shown.Entry, shown.LastReadAt};
            }
        }
    }
    if (!plan.Hours.empty() || !plan.Snapshots.empty()) {
        total_ += int(plan.Hours.size());
        plans_.push_back(std::move(plan));
    }
}

void HistoryTransfer::MoveSites() {
    // The source's site replaces the target's: the computer's own on a push,
    // the company's on a pull. A site the source lacks stays as it is.
    for (const auto& [serial, site] : source_->Sites()) {
        if ((!request_.Serial || serial == *request_.Serial) && target_->SiteOf(serial) != site) {
            target_->SetSite(serial, site);
            ++outcome_.Sites;
        }
    }
}

void HistoryTransfer::Move() {
    if (plan_ == plans_.size()) {
        phase_ = Phase::Done;
        return;
    }
    Plan& plan = plans_[plan_];
    if (!plan.SnapshotsMoved && !plan.Snapshots.empty()) {
        for (const history::Snapshot& snapshot : plan.Snapshots) {
            history::ControllerIdentity controller = plan.Controller;
            controller.Port = snapshot.Header.Port;
            controller.Address = snapshot.Header.Address;
            target_->StoreSnapshot(controller, snapshot.Header.Kind, snapshot.Header.TakenAt,
                                   snapshot.Header.User, snapshot.Configuration);
            ++outcome_.Snapshots;
        }
        plan.SnapshotsMoved = true;
        if (plan.Hours.empty()) {
            ++plan_;
        }
        return;
    }
    const auto [first, last] =
        std::minmax_element(plan.Hours.begin(), plan.Hours.end(),
                            [](const auto& x, const auto& y) { return x.Hour.Hour < y.Hour.Hour; });
    const history::HourSpan span{first->Hour.Hour, last->Hour.Hour};
    if (!read_) {
        read_ = target_->BeginRead(plan.Controller, span, Now());
        ++outcome_.Controllers;
    }
    const std::size_t end = std::min(plan.Hours.size(), next_ + kBatch);
    target_->StoreHours(*read_, {plan.Hours.begin() + std::ptrdiff_t(next_),
                                 plan.Hours.begin() + std::ptrdiff_t(end)});
    std::vector<history::TimedHour> reshown;
    for (std::size_t k = next_; k < end; ++k) {
        if (plan.Reshow[k]) {
            reshown.push_back(*plan.Reshow[k]);
        }
    }
    if (!reshown.empty()) {
        if (!reshowRead_) {
            reshowRead_ = target_->BeginRead(plan.Controller, span, Now());
        }
        target_->StoreHours(*reshowRead_, reshown);
    }
    outcome_.Hours += int(end - next_);
    next_ = end;
    if (next_ == plan.Hours.size()) {
        EndReads(history::ReadEnd::Finished);
        ++plan_;
        next_ = 0;
    }
}

hours::UnixTime HistoryTransfer::Now() const {
    return clock_ ? clock_() : std::time(nullptr);
}

void HistoryTransfer::EndReads(history::ReadEnd end) {
    for (std::optional<history::ReadId>* read : {&read_, &reshowRead_}) {
        if (*read) {
            const history::ReadId id = **read;
            read->reset();
            target_->EndRead(id, end, Now());
        }
    }
}

void HistoryTransfer::Failed(const std::string& text) {
    if (!outcome_.Fault) {
        outcome_.Fault = text;
    }
    phase_ = Phase::Done;
}

const TransferOutcome& HistoryTransfer::Finish() {
    if (finished_) {
        return outcome_;
    }
    finished_ = true;
    outcome_.Cancelled = cancelled_ && phase_ != Phase::Done;
    if (read_ || reshowRead_) {
        try {
            EndReads(history::ReadEnd::Stopped);
        } catch (const history::HistoryError& error) {
            if (!outcome_.Fault) {
                outcome_.Fault = error.what();
            }
        }
    }
    outcome_.Pending = total_ - outcome_.Hours;
    return outcome_;
}

} // namespace kt41::service
