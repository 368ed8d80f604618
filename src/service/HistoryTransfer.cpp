#include "HistoryTransfer.h"

#include "catalogue/ModelTexts.h"
#include "catalogue/HistoryTexts.h"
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

} // namespace

// The hours of one controller the target lacks, in the order they are stored.
struct HistoryTransfer::Plan {
    history::ControllerIdentity Controller;
    std::vector<history::TimedHour> Hours;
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
    source_ =
        OpenArchiveHistory(push ? request_.Local : request_.Server, history::StoreAccess::List);
    target_ =
        OpenArchiveHistory(push ? request_.Server : request_.Local, history::StoreAccess::Store);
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
        phase_ = Phase::Move;
        return;
    }
    const history::ControllerSummary& controller = sources_[compared_++];
    const history::SerialNumber serial = controller.Identity.Serial;
    const HourVersions theirs = VersionsOf(*target_, serial);
    Plan plan{controller.Identity, {}};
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
        // Oldest first, so that the record the source shows is stored last.
        for (auto v = versions.rbegin(); v != versions.rend(); ++v) {
            if (!holds(v->Entry.Record)) {
                plan.Hours.push_back({v->Entry, v->LastReadAt});
            }
        }
    }
    if (!plan.Hours.empty()) {
        total_ += int(plan.Hours.size());
        plans_.push_back(std::move(plan));
    }
}

void HistoryTransfer::Move() {
    if (plan_ == plans_.size()) {
        phase_ = Phase::Done;
        return;
    }
    const Plan& plan = plans_[plan_];
    if (!read_) {
        const auto [first, last] = std::minmax_element(
            plan.Hours.begin(), plan.Hours.end(),
            [](const auto& x, const auto& y) { return x.Hour.Hour < y.Hour.Hour; });
        read_ = target_->BeginRead(plan.Controller, {first->Hour.Hour, last->Hour.Hour},
                                   clock_ ? clock_() : std::time(nullptr));
        ++outcome_.Controllers;
    }
    const std::size_t end = std::min(plan.Hours.size(), next_ + kBatch);
    target_->StoreHours(*read_, {plan.Hours.begin() + std::ptrdiff_t(next_),
                                 plan.Hours.begin() + std::ptrdiff_t(end)});
    outcome_.Hours += int(end - next_);
    next_ = end;
    if (next_ == plan.Hours.size()) {
        EndRead(history::ReadEnd::Finished);
        ++plan_;
        next_ = 0;
    }
}

void HistoryTransfer::EndRead(history::ReadEnd end) {
    if (read_) {
        const history::ReadId read = *read_;
        read_.reset();
        target_->EndRead(read, end, clock_ ? clock_() : std::time(nullptr));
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
    if (read_) {
        try {
            EndRead(history::ReadEnd::Stopped);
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
