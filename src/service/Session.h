#pragma once

#include "LineStatus.h"
#include "device/LineSpeed.h"
#include "device/TKT41.h"
#include "driver/ComPort.h"
#include "driver/Kt41Driver.h"
#include "driver/ProgressSink.h"
#include "driver/SerialPortError.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kt41::history {
enum class SnapshotKind;
}

namespace kt41::service {

class HistoryStore;

// What the model holds, as far as the commands that write or save it care.
enum class ModelState {
    Blank, // nothing read this run: the pages show an empty configuration
    Read,  // the controller's configuration, read over the present connection
    Stale, // a read failed half-way, or the connection closed: nothing to send
};

// A workflow that holds the line while it lets events run between its
// exchanges: nothing else may start an exchange of its own meanwhile.
enum class LineJob {
    Archive,     // an archive read or catch-up (service::ArchiveJob)
    Calibration, // a calibration procedure, prompts and converter codes
    Scan,        // the bus scan
    Clock,       // the clock window's reads
};

// The state a window shows of a session, in one place.
struct SessionState {
    LineStatus::State Line = LineStatus::State::Closed;
    ModelState Model = ModelState::Blank;
    std::optional<LineJob> Busy; // the job that holds the line

    bool operator==(const SessionState&) const = default;
};

// What a session tells the front end that shows it: every progress code of
// the model and of the front end's own operations (after the session has
// noted it), the model's messages, a change of the session's state, and a
// line that failed under an exchange the session ran for the front end.
class SessionObserver : public driver::ProgressSink {
public:
    // The line's status, the model's state or the busy state changed.
    virtual void SessionStateChanged() {}
    // The port failed under Session::Exchange (the window's port-busy box and
    // its log line; kt41ctl reports its own).
    virtual void PortFailed(const driver::SerialPortError& /*error*/) {}
    // A configuration read, written or backed up could not be stored in the
    // history (the reason in Russian); the operation itself went on.
    virtual void SnapshotNotStored(const std::string& /*why*/) {}
};

// Where a configuration write keeps the configuration it replaces: a file of
// the caller's, or a file named after the controller and the time in a folder
// (ConfigBackup::FileName), which is made when missing.
struct BackupTarget {
    std::string File;
    std::string Folder;
};

// How the backup before a write went.
struct BackupOutcome {
    bool Read = false;  // the controller's configuration was read
    bool Saved = false; // and saved
    std::string Path;   // the file, also when the save failed
    std::string Why;    // why the save failed, as the user reads it
};

// What a configuration write asks of the front end that runs it, and tells
// it on the way. Unset questions are answered no; unset reports are skipped.
struct WriteSteps {
    // The write would change the line speed of a controller behind a
    // gateway, which cannot follow: true writes all the same.
    std::function<bool(const device::TSpeedChange&)> AcceptGatewaySpeedChange;
    // Where the configuration the write replaces is kept first; none: no
    // backup.
    std::optional<BackupTarget> Backup;
    // The backup starts (before its configuration read).
    std::function<void()> BackingUp;
    // The backup ended: true when the write goes on (after a failed backup
    // the GUI asks, kt41ctl refuses).
    std::function<bool(const BackupOutcome&)> AfterBackup;
    // Just before the first block is sent; false stops the write there
    // (kt41ctl after Ctrl+C). Unset: the write starts.
    std::function<bool()> MayStart;
    // The write has ended, written in full or not, before the line speed is
    // followed.
    std::function<void(bool written)> Written;
    // The controller is about to be followed onto its new speed: the line
    // stays quiet for a while first.
    std::function<void(const device::TSpeedChange&)> FollowingSpeed;
};

// How a configuration write ended.
struct WriteOutcome {
    // How far it got: the checks before it (the speed behind a gateway, the
    // backup), the write itself, or following the controller's new speed.
    enum class Stage { Checks, Write, Follow };
    Stage Reached = Stage::Checks;
    bool Declined = false; // a question was answered no: nothing was sent
    bool Written = false;  // every block reached the controller
    // The speed change the device parameters carried to the controller, and
    // what became of the line afterwards.
    std::optional<device::TSpeedChange> Speed;
    std::optional<device::TSpeedFollow> Followed;
    // The line failed; the write stopped at Reached.
    std::optional<driver::SerialPortError> PortError;

    // Some block was sent: the controller may hold a mixture when not Written.
    bool Started() const { return Reached != Stage::Checks; }
};

// One controller session, shared by the GUI and kt41ctl: the port, the device
// model and the driver, and what the front ends run over them. Connect (two
// attempts), read and write the configuration (with the backup before the
// write and the controller's speed change after it), the reads into a model
// of its own (the backup, the comparison, the speed check behind a gateway,
// the bus scan, the identity of a stored archive read), disconnect, and the
// state a window shows (the line's and the model's).
//
// The session owns the line: it is the model's progress sink, so it follows
// the outcome of every exchange itself (LineStatus) before it passes each
// code on to its observer, and it has a busy state that a workflow holding
// the line across events takes with a LineHold.
//
// Every call runs to completion on the caller's thread. A SerialPortError of
// the driver reaches the caller, except from WriteConfiguration, whose
// outcome carries it, and from Exchange, which tells the observer.
class Session : private driver::ProgressSink {
public:
    explicit Session(driver::Kt41Driver& driver);
    // Closes the port.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    driver::ComPort& Port() { return port_; }
    const driver::ComPort& Port() const { return port_; }
    device::TKT41& Model() { return model_; }
    const device::TKT41& Model() const { return model_; }
    driver::Kt41Driver& Driver() const { return driver_; }
    // The front end that shows the session (the main window; kt41ctl's
    // standard error); null: nobody.
    void AttachObserver(SessionObserver* observer) { observer_ = observer; }

    // A progress code of a front end's own operation (a page's, a dialog's):
    // noted as the model's codes are, then passed on to the observer.
    void Progress(int code, std::uint32_t lParam) override;

    // Runs one exchange of a front end that blocks until it ends (a poll, a
    // manual write, a register read): a port that fails under it is told to
    // the observer and gives false; the exchange's own result is the
    // caller's.
    template <class Step>
    bool Exchange(Step&& step) {
        try {
            step();
            return true;
        } catch (const driver::SerialPortError& error) {
            ReportPortFailure(error);
            return false;
        }
    }
    // The same without telling anyone: a failing port gives false (a read
    // the front end can do without, whose next exchange reports the line).
    template <class Step>
    bool QuietExchange(Step&& step) {
        try {
            step();
            return true;
        } catch (const driver::SerialPortError&) {
            return false;
        }
    }
    // Tells the observer that the port failed under an exchange.
    void ReportPortFailure(const driver::SerialPortError& error);

    // --- the connection ------------------------------------------------------------
    static constexpr int kConnectAttempts = 2;
    // Asks the controller at `address` for its identity, twice at most; the
    // driver opens the port at the first. The firmware version word (low byte
    // the major number) when it answered: the line is then answering. Without
    // an answer the port may stay open: Disconnect() closes it.
    std::optional<std::uint16_t> Connect(int address);
    bool Connected() const { return port_.Connected(); }
    // Closes the port: the line is closed, the model stale until the next read.
    void Disconnect();

    // --- the configuration ---------------------------------------------------------
    // The model's ReadConfiguration; afterwards the model is Read, or Stale
    // after a failure or a SerialPortError (which passes on).
    bool ReadConfiguration();
    // The whole configuration write: the speed check (a gateway's change is
    // asked), the backup, the model's WriteConfiguration, and, when the device
    // parameters got through with a new speed, following the controller there
    // on a serial line. The steps' questions and reports come in that order.
    WriteOutcome WriteConfiguration(const WriteSteps& steps);
    // The serial number of the connected controller, as its configuration
    // read over this connection gave it; nothing before such a read. A file
    // loaded into the model afterwards does not change it.
    std::optional<std::uint16_t> ControllerSerial() const { return controllerSerial_; }

    // --- a model of its own --------------------------------------------------------
    // A model on this session's driver, line, window and address: what it
    // reads leaves the session's model, and the pages built from it, alone.
    std::unique_ptr<device::TKT41> ModelOfItsOwn() const;
    // The controller's configuration read into a model of its own (one
    // configuration read, with its progress codes); null when a call failed.
    std::unique_ptr<device::TKT41> ReadControllerConfiguration() const;
    // The controller's identity words (Model, SerialNumber, Version,
    // Manufact_date), one driver call; nothing when it failed.
    std::optional<device::TParamDevice> ReadControllerIdentity() const;
    // The configuration the next write replaces, read into a model of its own
    // and saved at the target.
    BackupOutcome BackUp(const BackupTarget& target, std::time_t when) const;

    // --- the line speed ------------------------------------------------------------
    // What writing the model's device parameters does to the line speed of
    // the connected controller: on a serial line it runs at the port's speed,
    // since it answers at no other; behind a gateway its code is read into a
    // model of its own first (From stays 0 when that fails). Nothing when the
    // speed stays or the model's code names no speed.
    std::optional<device::TSpeedChange> SpeedChangeOfWrite() const;
    bool Gateway() const;

    // --- the archive history ------------------------------------------------------
    // The program's history, given by the composition root; null: none.
    void UseHistory(HistoryStore* history) { history_ = history; }
    HistoryStore* History() const { return history_; }
    // Whether configurations are stored in the history as snapshots (the
    // settings' "store" check box, kt41ctl's --no-store): every configuration
    // read (ReadConfiguration, ReadControllerConfiguration), the backup before
    // a write, and a write that reached the controller in full (what was
    // written). On by default; nothing is stored without a history.
    void SetSnapshotStoring(bool on) {
        storeSnapshots_ = [on] { return on; };
    }
    // The same, asked at each configuration (the window's settings may change
    // while the session lives).
    void SetSnapshotStoring(std::function<bool()> on) { storeSnapshots_ = std::move(on); }
    bool SnapshotStoring() const { return !storeSnapshots_ || storeSnapshots_(); }
    // The user name snapshots are stored with (ComputerUserName by default).
    void SetSnapshotUser(std::string user) { snapshotUser_ = std::move(user); }

    // --- the state a window shows --------------------------------------------------
    SessionState State() const { return {line_.Current(), modelState_, busy_}; }
    const LineStatus& Line() const { return line_; }
    // The workflow that holds the line, if any.
    std::optional<LineJob> Busy() const { return busy_; }

private:
    friend class LineHold;
    // driver::ProgressSink: the model's messages go to the observer.
    void ShowMessage(const std::string& caption, const std::string& text,
                     driver::MessageIcon icon) override;
    void StateChanged();

    // After a write that changed the speed on a serial line: the driver lets
    // the line stay quiet until the controller has changed and opens the port
    // at the new speed; then the controller is asked for its identity there,
    // as a connect asks. True when it answered.
    bool FollowSpeedChange(const device::TSpeedChange& change);
    // Stores a configuration of the connected controller as a snapshot when
    // storing is on; a failure is told to the observer.
    void StoreSnapshot(const device::TKT41& model, history::SnapshotKind kind) const;

    driver::Kt41Driver& driver_;
    driver::ComPort port_;
    device::TKT41 model_;
    LineStatus line_;
    ModelState modelState_ = ModelState::Blank;
    std::optional<std::uint16_t> controllerSerial_;
    std::optional<LineJob> busy_;
    SessionObserver* observer_ = nullptr;
    HistoryStore* history_ = nullptr;
    std::function<bool()> storeSnapshots_; // unset: on
    std::string snapshotUser_;
};

// Holds the session's line for a workflow that lets events run between its
// exchanges, from its construction to its destruction (or Release). The
// window's commands that would use the line are off meanwhile (CommandsOf).
// A second hold while one is held is a programming error
// (std::logic_error): a front end asks Session::Busy() first.
class LineHold {
public:
    LineHold(Session& session, LineJob job);
    ~LineHold() { Release(); }
    LineHold(const LineHold&) = delete;
    LineHold& operator=(const LineHold&) = delete;

    void Release();

private:
    Session* session_;
};

// What a window's commands may do in a session state: the configuration pages
// and the file commands while the model holds something to save, read while
// connected, write only a configuration read over this connection, the
// comparison with the controller while connected, the scan while not. While a
// job holds the line, nothing else that uses it may start: read, write, the
// comparison, the scan and the calibration are off (the connect command stays:
// disconnecting stops the job first).
struct SessionCommands {
    // The configuration pages; the archive page stays without them, showing
    // only its history (ArchivePageState::PagesShown).
    bool PagesShown = false;
    bool Read = false;
    bool Write = false;
    bool OpenFile = false;
    bool SaveFile = false;
    bool CompareWithController = false;
    bool Scan = false;
    bool Calibrate = false;   // the line is free for a calibration
    bool Disconnects = false; // the connect command ends the connection

    bool operator==(const SessionCommands&) const = default;
};
SessionCommands CommandsOf(const SessionState& state);

} // namespace kt41::service
