/*
 * Runs one archive read as a state machine of the phases Identify, InputTypes, Hours and Done,
 * where each Step makes at most one exchange. Identify may take the windows from a catch-up plan
 * and begin storing. ReadInputTypes fetches the controller's own types and full scales, StartHours
 * builds one reader per window, and ReadHour walks through them. A line failure ends the job. A
 * history failure is reported once and drops only the storing. Finish closes the stored read and
 * frees the line.
 */
#include "ArchiveJob.h"

#include "ArchiveHours.h"
#include "catalogue/HistoryTexts.h"
#include "device/TKT41.h"
#include "history/HistoryError.h"

namespace kt41::service {

ArchiveJob::ArchiveJob(Session& session, ArchiveJobRequest request, ArchiveJobObserver* observer,
                       StoredArchiveRead::Clock clock)
    : session_(session), request_(std::move(request)), observer_(observer) {
    // The line stays held until Finish.
    hold_.emplace(session_, LineJob::Archive);
    outcome_.Windows = request_.Windows;
    if (request_.History != nullptr) {
        stored_.emplace(*request_.History, std::move(clock));
        outcome_.Location = stored_->Location();
    }
    // Identification comes first only with a history or ReadIdentity; otherwise the job starts at
    // the input types, or builds the readers now.
    if (request_.History == nullptr && !request_.ReadIdentity) {
        phase_ = request_.ReadInputTypes ? Phase::InputTypes : Phase::Hours;
        if (phase_ == Phase::Hours) {
            StartHours();
        }
    }
}

ArchiveJob::~ArchiveJob() {
    try {
        Finish();
    } catch (...) {
        // Nothing may leave a destructor; what was stored stays stored.
    }
}

bool ArchiveJob::Done() const {
    // Cancel only sets the flag and leaves the phase as it was, so Finish reports the job as
    // Cancelled.
    return phase_ == Phase::Done || cancelled_;
}

std::optional<ArchiveStep> ArchiveJob::Step() {
    if (Done()) {
        return std::nullopt;
    }
    try {
        switch (phase_) {
        case Phase::Identify:
            Identify();
            // These setup steps use the line but give no hour.
            return std::nullopt;
        case Phase::InputTypes:
            ReadInputTypes();
            return std::nullopt;
        case Phase::Hours:
            return ReadHour();
        case Phase::Done:
            break;
        }
    } catch (const driver::SerialPortError& error) {
        outcome_.PortError = error;
        outcome_.End = ArchiveEnd::PortFailed;
        phase_ = Phase::Done;
    }
    return std::nullopt;
}

void ArchiveJob::Identify() {
    outcome_.Identity = session_.ReadControllerIdentity(); // a SerialPortError passes on
    // A catch-up, a plan or an explicit request cannot go on without the identity.
    const bool required = request_.OnlyStored || request_.Plan || request_.ReadIdentity;
    if (!outcome_.Identity) {
        if (required) {
            outcome_.End = ArchiveEnd::Failed;
            Stop(ArchiveJobStart::IdentityNotRead);
            return;
        }
        // Without an identity the stored read is dropped before it begins, and the hours are read
        // unstored.
        if (stored_) {
            if (observer_ != nullptr) {
                observer_->NotStored(catalogue::IdentityNotReadText());
            }
            stored_.reset();
        }
        if (request_.ReadInputTypes) {
            phase_ = Phase::InputTypes;
        } else {
            StartHours();
        }
        return;
    }
    const history::SerialNumber serial = outcome_.Identity->SerialNumber;
    if (request_.Plan) {
        std::optional<hours::HourNumber> newest;
        if (request_.History != nullptr) {
            try {
                // The plan continues from the newest recorded hour that the history holds for this
                // serial number, and a history that cannot answer stops the catch-up.
                newest = request_.History->NewestRecordHour(serial);
            } catch (const history::HistoryError& error) {
                HistoryFailed(error.what());
                Stop(ArchiveJobStart::StoreRefused);
                return;
            }
        }
        const std::optional<CatchUpPlan> plan = request_.Plan(serial, newest);
        if (!plan) {
            Stop(ArchiveJobStart::Declined);
            return;
        }
        if (plan->UpToDate() || plan->Windows().empty()) {
            Stop(ArchiveJobStart::UpToDate);
            return;
        }
        request_.Windows = plan->Windows();
        outcome_.Windows = request_.Windows;
    }
    if (stored_) {
        // This span needs at least one window: it runs from the first window's first hour to the
        // last window's end, which is now when that end is today.
        const hours::HourSpan requested{
            FirstHourOf(request_.Windows.front().From),
            RequestedHours(request_.Windows.back().From, request_.Windows.back().To, request_.Now)
                .Last};
        stored_->Begin(outcome_.Identity, session_.Port().PortName, session_.Model().Address,
                       requested);
        // Begin can refuse. A refused stored read reports its fault and is dropped, and the job
        // stops only if the read was for the history alone.
        if (stored_->Storing()) {
            if (observer_ != nullptr) {
                observer_->StoringBegun(stored_->Location());
            }
        } else {
            if (auto fault = stored_->TakeFault()) {
                HistoryFailed(*fault);
            }
            stored_.reset();
            if (request_.OnlyStored) {
                Stop(ArchiveJobStart::StoreRefused);
                return;
            }
        }
    }
    // A stored read always fetches the input types, so each stored record carries the controller's
    // own scaling.
    if (Storing() || request_.ReadInputTypes) {
        phase_ = Phase::InputTypes;
    } else {
        StartHours();
    }
}

void ArchiveJob::ReadInputTypes() {
    std::unique_ptr<device::TKT41> controller = session_.ModelOfItsOwn();
    if (controller->ReadInputs()) { // a SerialPortError passes on
        outcome_.ControllerTypes = controller->GetAnalogInputTypes();
        if (stored_) {
            stored_->UseControllerTypes(*outcome_.ControllerTypes);
            history::FullScales scales{};
            for (std::size_t i = 0; i < scales.size(); ++i) {
                scales[i] = controller->Input_P[i].MaxVal;
            }
            stored_->UseControllerFullScales(scales);
        }
    } else if (request_.ReadInputTypes) {
        outcome_.End = ArchiveEnd::Failed;
        Stop(ArchiveJobStart::InputTypesNotRead);
        return;
    }
    StartHours();
}

void ArchiveJob::StartHours() {
    readers_.clear();
    for (const ArchiveWindow& window : request_.Windows) {
        readers_.emplace_back(session_.Model(), window.From, window.To, request_.Now);
    }
    window_ = 0;
    phase_ = readers_.empty() ? Phase::Done : Phase::Hours;
}

std::optional<ArchiveStep> ArchiveJob::ReadHour() {
    ArchiveReader& reader = readers_[window_];
    ArchiveStep step = reader.ReadNext(); // a SerialPortError passes on
    ++readsDone_;
    // An unanswered hour ends the job as Failed, and the hours already stored stay stored.
    if (!step.Ok) {
        outcome_.End = ArchiveEnd::Failed;
        phase_ = Phase::Done;
        return std::nullopt;
    }
    step.Window = int(window_);
    // ControllerTypes is set here, because with ReadInputTypes a failed read of the types stops
    // the job before any hour is read.
    if (request_.ReadInputTypes && step.Found) {
        step.Types = *outcome_.ControllerTypes;
        device::DecodeArchiveRecord(step.Words, step.Types, step.Record);
    }
    if (step.Found) {
        ++outcome_.RecordsFound;
    }
    // Stored before it is handed on: an hour shown is in the history
    // whatever happens next.
    if (Storing()) {
        stored_->Store(step);
        if (auto fault = stored_->TakeFault()) {
            HistoryFailed(*fault);
        }
    }
    if (!reader.HasNext()) {
        ++window_;
        if (window_ == readers_.size()) {
            phase_ = Phase::Done;
        }
    }
    return step;
}

void ArchiveJob::Stop(ArchiveJobStart why) {
    outcome_.Start = why;
    phase_ = Phase::Done;
}

void ArchiveJob::HistoryFailed(const std::string& text) {
    if (outcome_.HistoryFault) {
        return;
    }
    outcome_.HistoryFault = text;
    if (observer_ != nullptr) {
        observer_->HistoryFailed(text);
    }
}

int ArchiveJob::TotalReads() const {
    int reads = 0;
    for (const ArchiveReader& reader : readers_) {
        // Each window counts its hours plus one: windows of 24 and 10 hours give 36.
        reads += reader.HourCount() + 1;
    }
    return reads;
}

const ArchiveJobOutcome& ArchiveJob::Finish() {
    if (finished_) {
        return outcome_;
    }
    finished_ = true;
    // Ended before its last step (cancelled, or left by an exception): the
    // hours read so far stay, and the read says it stopped.
    if (phase_ != Phase::Done && outcome_.End == ArchiveEnd::Complete) {
        outcome_.End = ArchiveEnd::Cancelled;
    }
    if (stored_) {
        // Taken before End, so Stored tells whether the read was being stored when it ended.
        const bool storing = stored_->Storing();
        stored_->End(outcome_.End);
        if (auto fault = stored_->TakeFault()) {
            HistoryFailed(*fault);
        }
        outcome_.Stored = storing;
        outcome_.NewHours = stored_->NewHours();
        stored_.reset();
    }
    phase_ = Phase::Done;
    // The line is freed only after the stored read has been closed.
    hold_.reset();
    return outcome_;
}

} // namespace kt41::service
