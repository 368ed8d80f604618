#pragma once

#include "ArchiveReader.h"
#include "device/Records.h"
#include "history/ArchiveHistory.h"

#include <functional>
#include <optional>
#include <string>

namespace kt41::service {

// One archive read bound to the history: every hour the controller answered
// is stored, under the serial number of the controller it came from.
//
// Begin records the controller, as its identity block told it, and begins the
// read in the history. Then each hour read goes to Store *before* the front
// end lists it (so that every listed hour is in the store whatever happens
// next: each hour is committed on its own), and End closes the read. One
// stored read may span several ArchiveReaders (the windows of a
// CatchUpPlan): Begin with all their hours, Store every step, End once.
// ArchiveJob runs it.
//
// The history failing never stops the read: the first HistoryError ends the
// storing, its text waits in TakeFault() (once), and the read goes on.
class StoredArchiveRead {
public:
    // The computer's clock (seconds since 1970 UTC); std::time when empty.
    using Clock = std::function<hours::UnixTime()>;

    explicit StoredArchiveRead(history::ArchiveHistory& history, Clock clock = {});
    // A read not ended (an exception on the way) ends as stopped.
    ~StoredArchiveRead();
    StoredArchiveRead(const StoredArchiveRead&) = delete;
    StoredArchiveRead& operator=(const StoredArchiveRead&) = delete;

    enum class Start {
        Storing,         // the read is stored
        IdentityNotRead, // the identity read failed: the read is not stored
        StoreFailed,     // the history refused to begin the read (TakeFault)
    };
    // Begins a read of `requested` from the controller of `identity`
    // (nothing: it was not read), on `port` at `address`.
    Start Begin(const std::optional<device::TParamDevice>& identity, const std::string& port,
                int address, hours::HourSpan requested);

    // True between a successful Begin and End, until the history fails.
    bool Storing() const { return read_.has_value(); }
    // The input types the controller itself holds, when the model that runs
    // the read may hold others (a configuration loaded from a file): its
    // records are then stored with these, since they say how the controller
    // scaled the words. Unset, each step's own types are stored.
    void UseControllerTypes(const device::AnalogTypes& types) { controllerTypes_ = types; }
    // The full scales (MaxVal) of the controller's 4-20 mA inputs, stored
    // with every record so that it scales alike whatever the program holds
    // later. Unset, records are stored without (shown in their units only).
    void UseControllerFullScales(const history::FullScales& scales) { fullScales_ = scales; }
    // Stores the hour of a step the controller answered (step.Ok): its record,
    // under the hour asked for, or "no record". Steps that failed are skipped.
    void Store(const ArchiveStep& step);
    // Ends the read: Finished when every hour asked for was read.
    void End(ArchiveEnd end);

    // The hours this read brought that the history held nothing for before
    // (records and "no record" alike).
    int NewHours() const { return newHours_; }
    // The controller's serial number, once Begin read it.
    std::optional<history::SerialNumber> Serial() const { return serial_; }
    // Where the history is kept, for the log.
    std::string Location() const;
    // The text of the history's failure, once (later calls give nothing).
    std::optional<std::string> TakeFault();

private:
    hours::UnixTime Now() const;
    void Failed(const std::string& text);

    history::ArchiveHistory& history_;
    Clock clock_;
    std::optional<history::ReadId> read_;
    std::optional<history::SerialNumber> serial_;
    std::optional<device::AnalogTypes> controllerTypes_;
    std::optional<history::FullScales> fullScales_;
    int newHours_ = 0;
    std::optional<std::string> fault_;
    bool faultTaken_ = false;
};

} // namespace kt41::service
