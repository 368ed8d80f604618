/*
 * Ties one port, one device model and a driver together. The constructor makes the session the
 * model's notify target, so each progress code passes through Progress, updates LineStatus and
 * only then reaches the observer. Configuration reads and writes run on the session's model and
 * keep ModelState and the controller's serial. Backups, identity reads and the gateway speed check
 * run on ModelOfItsOwn, which shares the same port and address. LineHold sets busy_ for a
 * workflow, and CommandsOf turns the resulting SessionState into the window's enabled commands.
 */
#include "Session.h"

#include "ConfigBackup.h"
#include "ConfigSnapshots.h"
#include "HistoryStore.h"
#include "driver/PortName.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace kt41::service {

Session::Session(driver::Kt41Driver& driver)
    : driver_(driver), model_(driver), snapshotUser_(ComputerUserName()) {
    // With the session as the model's notify target, the model's codes and messages come back
    // through Progress and ShowMessage.
    model_.AttachPort(&port_, this);
}

Session::~Session() {
    // The body runs before the members are destroyed, so the model that refers to the port still
    // exists when it closes.
    port_.Close();
}

void Session::Progress(int code, std::uint32_t lParam) {
    // A failed call's refusal comes from a controller that answers.
    const bool changed = line_.Progress(code, lParam, driver_.LastCallRefused());
    // The code first, while the driver still tells why its call failed: what
    // the new state sets going (a page shown, its exchange) comes after.
    if (observer_ != nullptr) {
        observer_->Progress(code, lParam);
    }
    // The window is refreshed only when LineStatus reports a change, not for each code.
    if (changed) {
        StateChanged();
    }
}

void Session::ShowMessage(const std::string& caption, const std::string& text,
                          driver::MessageIcon icon) {
    if (observer_ != nullptr) {
        observer_->ShowMessage(caption, text, icon);
    }
}

void Session::ReportPortFailure(const driver::SerialPortError& error) {
    if (observer_ != nullptr) {
        observer_->PortFailed(error);
    }
}

void Session::StateChanged() {
    if (observer_ != nullptr) {
        observer_->SessionStateChanged();
    }
}

LineHold::LineHold(Session& session, LineJob job) : session_(&session) {
    // One hold at a time: busy_ is set from construction until Release.
    if (session.busy_) {
        throw std::logic_error("the line is held already");
    }
    session.busy_ = job;
    // The window hears at once, so CommandsOf turns off the commands that would use the line.
    session.StateChanged();
}

void LineHold::Release() {
    if (session_ != nullptr) {
        // Clearing session_ first makes a second Release, or the destructor after Release, do
        // nothing.
        Session& session = *std::exchange(session_, nullptr);
        session.busy_.reset();
        session.StateChanged();
    }
}

// --- the connection ----------------------------------------------------------------

std::optional<std::uint16_t> Session::Connect(int address) {
    // A new connection has no serial until a configuration read over it.
    controllerSerial_.reset();
    std::array<std::uint8_t, 2> version{};
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        // Each attempt is one identity request; the first answer marks the line open and returns
        // the version word.
        if (model_.ConnectDevice(std::uint8_t(address), version)) {
            line_.Opened();
            return device::VersionWord(version);
        }
    }
    return std::nullopt;
}

void Session::Disconnect() {
    port_.Close();
    line_.Closed();
    // Stale turns Write and the pages off until a new read.
    modelState_ = ModelState::Stale;
    controllerSerial_.reset();
}

// --- the configuration ---------------------------------------------------------------

bool Session::ReadConfiguration() {
    // The read resets the model first: until it is complete, the model is
    // not the controller's configuration.
    modelState_ = ModelState::Stale;
    const bool read = model_.ReadConfiguration(); // a SerialPortError passes on
    if (read) {
        modelState_ = ModelState::Read;
        // The serial is taken only from a complete read.
        controllerSerial_ = model_.ParamDevice.SerialNumber;
        StoreSnapshot(model_, history::SnapshotKind::Read);
    }
    return read;
}

WriteOutcome Session::WriteConfiguration(const WriteSteps& steps) {
    WriteOutcome outcome;
    try {
        // The speed change is worked out before anything is sent, behind a gateway from a fresh
        // device-parameters read.
        const std::optional<device::TSpeedChange> speed = SpeedChangeOfWrite();
        // An unset AcceptGatewaySpeedChange counts as no, so the write is declined with nothing
        // sent.
        if (speed && Gateway() &&
            !(steps.AcceptGatewaySpeedChange && steps.AcceptGatewaySpeedChange(*speed))) {
            outcome.Declined = true;
            return outcome;
        }
        if (steps.Backup) {
            if (steps.BackingUp) {
                steps.BackingUp();
            }
            const BackupOutcome backup = BackUp(*steps.Backup, std::time(nullptr));
            // An unset AfterBackup also declines: a backup asked for without it stops the write.
            if (!(steps.AfterBackup && steps.AfterBackup(backup))) {
                outcome.Declined = true;
                return outcome;
            }
        }
        if (steps.MayStart && !steps.MayStart()) {
            outcome.Declined = true;
            return outcome;
        }
        // From here on a SerialPortError leaves Reached at Write, so Started() reports that blocks
        // may have been sent.
        outcome.Reached = WriteOutcome::Stage::Write;
        outcome.Written = model_.WriteConfiguration();
        if (outcome.Written) {
            // Only a write in full: a write stopped half-way left the
            // controller with a mixture that nothing here knows.
            StoreSnapshot(model_, history::SnapshotKind::Written);
        }
        if (steps.Written) {
            steps.Written(outcome.Written);
        }
        // The controller takes its new speed once the device parameters
        // reached it, whether or not the calibration after them did.
        if (speed && model_.LastConfigWrite().Wrote(device::ConfigBlock::DeviceParams)) {
            outcome.Speed = speed;
            outcome.Reached = WriteOutcome::Stage::Follow;
            // Behind a gateway the session cannot follow: the outcome records Gateway without any
            // exchange.
            if (Gateway()) {
                outcome.Followed = device::TSpeedFollow::Gateway;
            } else {
                if (steps.FollowingSpeed) {
                    steps.FollowingSpeed(*speed);
                }
                outcome.Followed = FollowSpeedChange(*speed) ? device::TSpeedFollow::Followed
                                                             : device::TSpeedFollow::NoAnswer;
            }
        }
    } catch (const driver::SerialPortError& error) {
        // The error ends up in the outcome instead of passing on; Reached tells how far the write
        // got.
        outcome.PortError = error;
    }
    return outcome;
}

// --- a model of its own ----------------------------------------------------------------

std::unique_ptr<device::TKT41> Session::ModelOfItsOwn() const {
    auto own = std::make_unique<device::TKT41>(driver_);
    // Sharing the port and notify target, its progress codes also pass through this session's
    // Progress.
    own->AttachPort(model_.PortRef, model_.NotifyWindow);
    own->Address = model_.Address;
    return own;
}

std::unique_ptr<device::TKT41> Session::ReadControllerConfiguration() const {
    auto controller = ModelOfItsOwn();
    // A failed read gives null and stores no snapshot.
    if (!controller->ReadConfiguration()) {
        return nullptr;
    }
    StoreSnapshot(*controller, history::SnapshotKind::Read);
    return controller;
}

std::optional<device::TParamDevice> Session::ReadControllerIdentity() const {
    device::TParamDevice identity;
    // The temporary model is dropped after this one call; only the identity words are kept.
    if (!ModelOfItsOwn()->ReadDeviceIdentity(identity)) {
        return std::nullopt;
    }
    return identity;
}

BackupOutcome Session::BackUp(const BackupTarget& target, std::time_t when) const {
    BackupOutcome outcome;
    ConfigBackup backup(*this);
    outcome.Read = backup.Read();
    // A failed read leaves Saved false and stores nothing.
    if (!outcome.Read) {
        return outcome;
    }
    StoreSnapshot(backup.Copy(), history::SnapshotKind::Backup);
    // A named file wins over the folder; in a folder, SaveInFolder is handed Path for the name it
    // chooses.
    if (!target.File.empty()) {
        outcome.Path = target.File;
        outcome.Saved = backup.SaveTo(target.File, &outcome.Why);
    } else {
        outcome.Saved = backup.SaveInFolder(target.Folder, when, &outcome.Path, &outcome.Why);
    }
    return outcome;
}

void Session::StoreSnapshot(const device::TKT41& model, history::SnapshotKind kind) const {
    if (!SnapshotStoring() || history_ == nullptr) {
        return;
    }
    // The origin always has the session model's address, which a model of its own copies.
    const SnapshotOrigin origin{port_.PortName, int(model_.Address), snapshotUser_};
    // A snapshot that is not stored only tells the observer the history's fault text; the
    // operation goes on.
    if (!service::StoreSnapshot(*history_, model, kind, origin, std::time(nullptr)) &&
        observer_ != nullptr) {
        observer_->SnapshotNotStored(history_->Fault());
    }
}

// --- the line speed ----------------------------------------------------------------------

bool Session::Gateway() const {
    return driver::NamesGateway(port_.PortName);
}

std::optional<device::TSpeedChange> Session::SpeedChangeOfWrite() const {
    // A code that names no speed gives nothing: the write is taken to leave the speed alone.
    const auto to = device::LineSpeedOfCode(model_.ParamDevice.MBS_speed);
    if (!to) {
        return std::nullopt;
    }
    device::TSpeedChange change{0, *to};
    if (!Gateway()) {
        // On a serial line the controller is answering at the port's speed, so that is where it is
        // now.
        change.From = port_.BaudRate;
    } else {
        const auto controller = ModelOfItsOwn();
        // A failed read leaves From at 0, so the change is still reported, from 0.
        if (controller->ReadDeviceParams()) {
            change.From = device::LineSpeedOfCode(controller->ParamDevice.MBS_speed).value_or(0);
            if (change.From == 0) {
                return std::nullopt; // a speed no code names: the write changes nothing
            }
        }
    }
    // For example, a controller already at 9600 written with the code for 9600 gives nothing.
    if (change.From == change.To) {
        return std::nullopt;
    }
    return change;
}

bool Session::FollowSpeedChange(const device::TSpeedChange& change) {
    // Connect clears the controller serial, so after a followed change ControllerSerial() is empty
    // until the next configuration read.
    return driver_.FollowLineSpeed(change.To) && Connect(model_.Address).has_value();
}

// --- the state a window shows ------------------------------------------------------------

SessionCommands CommandsOf(const SessionState& state) {
    const bool connected = state.Line != LineStatus::State::Closed;
    const bool holdsConfiguration = state.Model != ModelState::Stale;
    const bool free = !state.Busy.has_value();
    SessionCommands commands;
    // Blank counts as holding a configuration: the empty pages are shown and may be saved.
    commands.PagesShown = holdsConfiguration;
    commands.OpenFile = holdsConfiguration;
    commands.SaveFile = holdsConfiguration;
    commands.Read = connected && free;
    // Only a configuration read over this connection may be written; a Blank or Stale model
    // cannot.
    commands.Write = connected && free && state.Model == ModelState::Read;
    commands.CompareWithController = connected && free;
    commands.Scan = !connected && free;
    // A calibration needs only a free line, connected or not.
    commands.Calibrate = free;
    commands.Disconnects = connected;
    return commands;
}

} // namespace kt41::service
