#pragma once

#include "LineStatus.h"
#include "device/LineSpeed.h"
#include "device/TKT41.h"
#include "driver/ComPort.h"
#include "driver/Kt41Driver.h"
#include "driver/SerialPortError.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kt41::service {

// What the model holds, as far as the commands that write or save it care.
enum class ModelState {
    Blank, // nothing read this run: the pages show an empty configuration
    Read,  // the controller's configuration, read over the present connection
    Stale, // a read failed half-way, or the connection closed: nothing to send
};

// The state a window shows of a session, in one place.
struct SessionState {
    LineStatus::State Line = LineStatus::State::Closed;
    ModelState Model = ModelState::Blank;

    bool operator==(const SessionState&) const = default;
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
// Every call runs to completion on the caller's thread. A SerialPortError of
// the driver reaches the caller, except from WriteConfiguration, whose
// outcome carries it.
class Session {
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
    // The receiver of the model's progress codes and messages, handed to the
    // driver with the port (the main window; kt41ctl's standard error).
    void AttachWindow(driver::ProgressSink* window);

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

    // --- the state a window shows --------------------------------------------------
    SessionState State() const { return {line_.Current(), modelState_}; }
    const LineStatus& Line() const { return line_; }
    // A progress code as the window receives it: the line follows the outcome
    // of every exchange (LineStatus). True when the state changed.
    bool NoteProgress(int code, std::uint32_t lParam);

private:
    // After a write that changed the speed on a serial line: the driver lets
    // the line stay quiet until the controller has changed and opens the port
    // at the new speed; then the controller is asked for its identity there,
    // as a connect asks. True when it answered.
    bool FollowSpeedChange(const device::TSpeedChange& change);

    driver::Kt41Driver& driver_;
    driver::ComPort port_;
    device::TKT41 model_;
    LineStatus line_;
    ModelState modelState_ = ModelState::Blank;
};

// What a window's commands may do in a session state: the configuration pages
// and the file commands while the model holds something to save, read while
// connected, write only a configuration read over this connection, the
// comparison with the controller while connected, the scan while not.
struct SessionCommands {
    bool PagesShown = false;
    bool Read = false;
    bool Write = false;
    bool OpenFile = false;
    bool SaveFile = false;
    bool CompareWithController = false;
    bool Scan = false;
    bool Disconnects = false; // the connect command ends the connection

    bool operator==(const SessionCommands&) const = default;
};
SessionCommands CommandsOf(const SessionState& state);

} // namespace kt41::service
