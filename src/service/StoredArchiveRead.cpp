/*
 * Binds one archive read to the history: Begin opens a read under the controller's identity, Store
 * commits each answered hour as it comes, and End closes it as finished or stopped. The optional
 * read id is the state every call shares: Store and End do nothing without it, and a HistoryError
 * thrown while storing clears it, so the steps after it are skipped. Only the first failure text
 * is kept, and TakeFault hands it out once. The destructor ends a read left open as cancelled.
 */
#include "StoredArchiveRead.h"

#include "ArchiveHours.h"
#include "catalogue/HistoryTexts.h"
#include "history/HistoryError.h"

#include <algorithm>
#include <ctime>
#include <tuple>

namespace kt41::service {

// Store copies the archive words one by one into the stored record and assigns the step's types to
// it, so both arrays must be the same length and both type sets the same type.
static_assert(std::tuple_size_v<history::RecordWords> == std::tuple_size_v<device::ArchiveWords>);
static_assert(std::is_same_v<history::InputTypes, device::AnalogTypes>);

StoredArchiveRead::StoredArchiveRead(history::ArchiveHistory& history, Clock clock)
    : history_(history), clock_(std::move(clock)) {}

StoredArchiveRead::~StoredArchiveRead() {
    try {
        // When End already ran or storing failed, read_ is empty and End returns at once. A
        // cancelled end is stored as Stopped.
        End(ArchiveEnd::Cancelled);
    } catch (...) {
        // Nothing may leave a destructor; what was stored stays stored.
    }
}

hours::UnixTime StoredArchiveRead::Now() const {
    // A supplied clock replaces the system time.
    return clock_ ? clock_() : hours::UnixTime(std::time(nullptr));
}

std::string StoredArchiveRead::Location() const {
    return history_.Location();
}

StoredArchiveRead::Start
StoredArchiveRead::Begin(const std::optional<device::TParamDevice>& identity,
                         const std::string& port, int address, hours::HourSpan requested) {
    if (!identity) {
        return Start::IdentityNotRead;
    }
    const history::ControllerIdentity controller{identity->SerialNumber, identity->Model,
                                                 identity->Version, port, address};
    try {
        read_ = history_.BeginRead(controller, requested, Now());
    } catch (const history::HistoryError& error) {
        // The text is kept for TakeFault. read_ stays empty, so later Store and End calls do
        // nothing.
        Failed(catalogue::StoringSkippedText(error.what()));
        return Start::StoreFailed;
    }
    // The serial is set only once the history has accepted the read.
    serial_ = controller.Serial;
    return Start::Storing;
}

void StoredArchiveRead::Store(const ArchiveStep& step) {
    if (!read_ || !step.Ok) {
        return;
    }
    // The hour is stored under the hour the step asked for. When the step found no record, Record
    // stays empty and the hour is stored as "no record".
    history::ArchiveHour hour{HourNumberOf(step.Hour), std::nullopt};
    if (step.Found) {
        history::RecordContent content;
        std::copy(step.Words.begin(), step.Words.end(), content.Words.begin());
        // Types given through UseControllerTypes win over each step's own.
        content.Types = controllerTypes_.value_or(step.Types);
        content.FullScale = fullScales_;
        hour.Record = content;
    }
    try {
        const history::StoreOutcome outcome = history_.StoreHour(*read_, hour, Now());
        if (outcome == history::StoreOutcome::New) {
            // Only New outcomes are counted: if StoreHour reports 3 of 10 hours as something other
            // than New, NewHours ends at 7.
            ++newHours_;
        }
    } catch (const history::HistoryError& error) {
        Failed(catalogue::StoringStoppedText(error.what()));
        // What was stored stays; the read stays "running" in the history,
        // since the store cannot be trusted to end it now.
        read_.reset();
    }
}

void StoredArchiveRead::End(ArchiveEnd end) {
    if (!read_) {
        return;
    }
    // The id is cleared before EndRead runs, so that a throw leaves no read for the destructor to
    // end a second time.
    const history::ReadId read = *read_;
    read_.reset();
    try {
        history_.EndRead(read,
                         end == ArchiveEnd::Complete ? history::ReadEnd::Finished
                                                     : history::ReadEnd::Stopped,
                         Now());
    } catch (const history::HistoryError& error) {
        Failed(catalogue::StoringStoppedText(error.what()));
    }
}

void StoredArchiveRead::Failed(const std::string& text) {
    // Later texts are dropped, so TakeFault gives the failure that first stopped the storing.
    if (!fault_) {
        fault_ = text;
    }
}

std::optional<std::string> StoredArchiveRead::TakeFault() {
    if (!fault_ || faultTaken_) {
        return std::nullopt;
    }
    // fault_ itself stays set, so Failed keeps ignoring later texts after the fault has been
    // taken.
    faultTaken_ = true;
    return fault_;
}

} // namespace kt41::service
