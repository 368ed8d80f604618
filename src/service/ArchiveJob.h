#pragma once

#include "ArchiveReader.h"
#include "CatchUpPlan.h"
#include "Session.h"
#include "StoredArchiveRead.h"
#include "device/BlockCodec.h"
#include "device/Records.h"
#include "history/ArchiveHistory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kt41::service {

// What an archive job reads, and where it keeps it.
struct ArchiveJobRequest {
    // The dates to read, oldest first, each at most eight days (the archive
    // page reads one window, kt41ctl one or the windows of --since-last).
    // Empty with Plan: the plan gives them.
    std::vector<ArchiveWindow> Windows;
    // The local time: an end date of today ends now.
    driver::CivilDateTime Now;
    // Where every hour read is stored; null: the read is not stored.
    history::ArchiveHistory* History = nullptr;
    // The read is for the history alone (a catch-up): when it cannot be
    // stored, nothing is read.
    bool OnlyStored = false;
    // The controller's identity, and its input types, are needed (kt41ctl: a
    // workbook's serial number, the columns' units): they are read also when
    // nothing is stored, and without them nothing is read. With the input
    // types the hours are decoded with them, not with the session model's.
    bool ReadIdentity = false;
    bool ReadInputTypes = false;
    // A catch-up: once the controller is identified, the windows from the
    // newest hour with a record that the history holds of it. Nothing: the
    // job reads nothing (declined).
    std::function<std::optional<CatchUpPlan>(history::SerialNumber,
                                             std::optional<hours::HourNumber> newestRecord)>
        Plan;
};

// Why a job read no hour, or that it read them.
enum class ArchiveJobStart {
    Reading,           // the hours were asked for
    IdentityNotRead,   // the identity was needed (a catch-up, ReadIdentity)
    InputTypesNotRead, // the input types were needed (ReadInputTypes)
    StoreRefused,      // a catch-up whose history refused the read
    Declined,          // the plan was declined
    UpToDate,          // the history holds every hour up to now
};

// How a whole job went.
struct ArchiveJobOutcome {
    ArchiveJobStart Start = ArchiveJobStart::Reading;
    // How the read of the hours ended (Complete when none was due).
    ArchiveEnd End = ArchiveEnd::Complete;
    int RecordsFound = 0;
    // The hours this read brought that the history held nothing of.
    int NewHours = 0;
    bool Stored = false;  // the read was stored in the history
    std::string Location; // the history's, for the log
    // The controller, as it told its identity; its own input types.
    std::optional<device::TParamDevice> Identity;
    std::optional<device::AnalogTypes> ControllerTypes;
    std::vector<ArchiveWindow> Windows; // the windows asked for
    std::optional<driver::SerialPortError> PortError;
    // The history's failure, said once: the first one of the job.
    std::optional<std::string> HistoryFault;

    // A call failed, or the line did.
    bool Failed() const { return End == ArchiveEnd::Failed || End == ArchiveEnd::PortFailed; }
};

// What a job says while it runs, for the front end's log.
class ArchiveJobObserver {
public:
    // The hours are stored from now on, in the history at `location`.
    virtual void StoringBegun(const std::string& /*location*/) {}
    // The read goes on without storing: why (the identity was not read),
    // for catalogue::StoringSkippedText.
    virtual void NotStored(const std::string& /*why*/) {}
    // The history failed: the first failure only.
    virtual void HistoryFailed(const std::string& /*text*/) {}

protected:
    ~ArchiveJobObserver() = default;
};

// One archive read on a session, stored or not, as the archive page's read,
// its catch-up and `kt41ctl archive` all run it. It holds the session's line
// from construction to Finish, and runs one step at a time, each at most one
// exchange with the controller, so that a front end lets events run between
// two steps:
//  1. with a history (or ReadIdentity), the controller's identity, read
//     into a model of its own (the session's model may hold a file); with a
//     plan, the windows are decided now; a stored read begins;
//  2. for a stored read (or ReadInputTypes), the controller's input types,
//     into a model of its own: each record is stored with what scaled it on
//     the controller;
//  3. each hour of the windows, newest first within a window: read, stored,
//     then handed to the caller to show.
// Without a history and those flags it sends exactly the archive requests.
// The history failing never stops a read that is not OnlyStored: the first
// failure ends the storing and is said once.
class ArchiveJob {
public:
    ArchiveJob(Session& session, ArchiveJobRequest request, ArchiveJobObserver* observer = nullptr,
               StoredArchiveRead::Clock clock = {});
    // Finishes the job (a stored read left open ends as stopped).
    ~ArchiveJob();
    ArchiveJob(const ArchiveJob&) = delete;
    ArchiveJob& operator=(const ArchiveJob&) = delete;

    // True when no step is due: every hour read, a call or the line failed,
    // the job stopped before the hours, or it was cancelled.
    bool Done() const;
    // Runs the next step; the hour it read, once stored, when it read one the
    // controller answered (with its record or "no record").
    std::optional<ArchiveStep> Step();
    // No step after this one; the hours read so far stay stored.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    // Ends the stored read, frees the line and tells how the job went; later
    // calls give the same outcome.
    const ArchiveJobOutcome& Finish();

    // The reads the windows take, and those done: a progress bar's range.
    int TotalReads() const;
    int ReadsDone() const { return readsDone_; }
    // True once the hours are being read (the windows are known).
    bool ReadingHours() const { return phase_ == Phase::Hours; }
    // The controller's identity and input types, once read.
    const std::optional<device::TParamDevice>& Identity() const { return outcome_.Identity; }
    const std::optional<device::AnalogTypes>& ControllerTypes() const {
        return outcome_.ControllerTypes;
    }

private:
    enum class Phase { Identify, InputTypes, Hours, Done };

    void Identify();
    void ReadInputTypes();
    std::optional<ArchiveStep> ReadHour();
    void StartHours();
    void Stop(ArchiveJobStart why);
    void HistoryFailed(const std::string& text);
    bool Storing() const { return stored_ && stored_->Storing(); }

    Session& session_;
    ArchiveJobRequest request_;
    ArchiveJobObserver* observer_;
    std::optional<LineHold> hold_;
    std::optional<StoredArchiveRead> stored_;
    std::vector<ArchiveReader> readers_;
    std::size_t window_ = 0;
    int readsDone_ = 0;
    Phase phase_ = Phase::Identify;
    bool cancelled_ = false;
    bool finished_ = false;
    ArchiveJobOutcome outcome_;
};

} // namespace kt41::service
