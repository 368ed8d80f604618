#pragma once

#include "Arguments.h"
#include "catalogue/LineFaultTexts.h"
#include "conform/RawLine.h"
#include "service/Session.h"

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kt41::device {
class TKT41;
struct TSpeedChange;
enum class TSpeedFollow;
} // namespace kt41::device

namespace kt41::service {
struct BackupOutcome;
class HistoryStore;
} // namespace kt41::service

namespace kt41::history {
class ArchiveHistory;
}

namespace kt41::config_file {
struct LoadReport;
}

namespace kt41::cli {

class InterruptFlag;

// Exit statuses of kt41ctl.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the controller, the line or a file failed
inline constexpr int kExitUsage = 2;   // the command line is not valid, or write refused the file
inline constexpr int kExitInterrupted =
    130; // a command on the line stopped with Ctrl+C (128 + SIGINT)

// The kt41ctl front end: parses the command line, runs the command over the
// device model and the given driver, prints results on `out` and warnings and
// errors on `err`, and returns the exit status. Every error and warning is one
// line "kt41ctl: ..." in Russian that names its cause. No exception leaves Run.
class Kt41Ctl {
public:
    Kt41Ctl(driver::Kt41Driver& driver, std::ostream& out, std::ostream& err);

    // Optional: why the driver's last call failed, named in error messages.
    std::function<driver::ExchangeFault()> DriverFault;
    // Optional: gives every exchange from now on the response deadline of
    // --timeout (driver::WithResponseTimeout).
    std::function<void(std::chrono::milliseconds)> SetResponseTimeout;
    // The local time (the archive's "end date today means now"); the system
    // clock when empty.
    std::function<driver::CivilDateTime()> Now;
    // Standard error is a terminal: the archive read and the scan show a
    // progress line there.
    bool ErrIsTerminal = false;
    // conform: the raw line over the port the driver opened (main.cpp), and
    // where the answer to its question comes from (none: not asked, no).
    conform::RawLineOpener RawLineOf;
    std::istream* Input = nullptr;
    // The user's home and configuration folders ($HOME, $XDG_CONFIG_HOME),
    // where the user's copy of the archive template is looked for; the
    // environment's when empty.
    std::string HomeFolder;
    std::string ConfigFolder;

    int Run(const std::vector<std::string>& args);

private:
    // Ctrl+C came while the command runs, and no configuration write holds it
    // back. From then on the driver sends nothing (Kt41Driver::SetStopRequest).
    bool Interrupted() const;
    // How Ctrl+C ends the running command: its one line (stoppedLine_) on
    // err and kExitInterrupted; without a line, quietly with kExitOk.
    int Stopped();
    // After a step on the line: nothing when it went well; how Ctrl+C ends
    // the command when it came meanwhile (what failed then failed for it);
    // else what `failed` says and returns.
    std::optional<int> AfterStep(bool done, const std::function<int()>& failed);
    int Execute(const Arguments& a);
    int ReadToFile(const Arguments& a);
    int WriteFromFile(const Arguments& a);
    int ShowFile(const Arguments& a);
    int PollCurrent(const Arguments& a);
    int ReadArchive(const Arguments& a); // Ctrl+C stops it between two records
    int ShowHistory(const Arguments& a); // HistoryCommand.cpp
    int ShowClock(const Arguments& a);
    int CompareConfigurations(const Arguments& a); // DiffCommand.cpp
    int ScanLine(const Arguments& a);              // ScanCommand.cpp
    int CheckConformance(const Arguments& a);      // ConformCommand.cpp
    // write --backup: why the backup before the write failed (BackupCommand.cpp).
    void ReportFailedBackup(const service::BackupOutcome& backup);
    // Loads a configuration file; on false the error line names the file and
    // the reason. The reader's warnings are printed when printWarnings is set,
    // otherwise left in report.Missing for the caller.
    bool LoadFile(device::TKT41& model, const std::string& path, config_file::LoadReport& report,
                  bool printWarnings);
    // "kt41ctl: <message>" on err; returns kExitFailure.
    int Fail(const std::string& message);
    // Why the driver's last call failed ("нет ответа"); empty when unknown.
    std::string ExchangeFailure() const;
    // The same, followed by why the driver's last call failed ("...: нет ответа").
    int FailExchange(const std::string& message);
    // The template of archive -o FILE.xlsx: --template, else the default.
    std::string ArchiveTemplate(const Arguments& a) const;
    // The archive history of a.StoreFile, or the user's. Null when it cannot
    // be used, said on err: as "not stored" when the read goes on without it,
    // else as the command's error.
    std::unique_ptr<service::HistoryStore> OpenStore(const Arguments& a, bool readGoesOn);
    // The history the configurations a command reads and writes are stored
    // in (read, write, diff), given to the session; null with --no-store. A
    // store named with --store that cannot be used ends the command (*refused,
    // said on err); the user's own only leaves the configurations unstored.
    std::unique_ptr<service::HistoryStore> SnapshotStore(const Arguments& a, bool* refused);
    // history --site N: gives the controller its site.
    int SetSite(const Arguments& a);
    // The controller on a.Address did not answer the connect.
    int FailNoAnswer(const Arguments& a);
    // The line could not be used: the cause, as the GUI logs it.
    int PortFailure(const driver::SerialPortError& e);
    // After a configuration write that stopped half-way: which blocks it wrote.
    void ReportPartialWrite(const device::TKT41& model);
    // After a write that changed the controller's line speed: says on
    // standard error what became of the line (SpeedChange.cpp); 1 when the
    // controller does not answer at its new speed.
    int ReportSpeedChange(const device::TSpeedChange& change, device::TSpeedFollow outcome);

    driver::Kt41Driver& driver_;
    std::ostream& out_;
    std::ostream& err_;
    std::string port_; // the --port of the command, for port errors that do not name one
    const InterruptFlag* interrupt_ = nullptr; // while a command on the line runs
    bool holdInterrupt_ = false;               // a configuration write runs to its end
    std::string stoppedLine_;                  // the running command's line when Ctrl+C stops it
};

} // namespace kt41::cli
