/*
 * Runs kt41ctl commands. Run parses the arguments, applies the timeout, arms Ctrl+C handling when
 * a port is given, and dispatches through Execute to one command method; it turns exceptions into
 * error lines and exit statuses. Commands on the line go through a CommandSession and check every
 * step with AfterStep, so a Ctrl+C seen between steps ends the command with its stoppedLine_
 * instead of the step's failure message. While a configuration write runs, holdInterrupt_ keeps
 * Interrupted false so the write is finished. Errors and warnings go to err_ as "kt41ctl: " lines,
 * and listings go to out_.
 */
#include "Kt41Ctl.h"

#include "ArchiveCommand.h"
#include "ArchiveWorkbookOutput.h"
#include "ClockCommand.h"
#include "CommandSession.h"
#include "InterruptFlag.h"
#include "Listings.h"
#include "StoreProgressLines.h"
#include "Watch.h"
#include "WriteChecks.h"
#include "catalogue/ArchiveTexts.h"
#include "catalogue/ConnectionTexts.h"
#include "catalogue/CurrentReadingTexts.h"
#include "catalogue/HistoryTexts.h"
#include "catalogue/LineFaultTexts.h"
#include "catalogue/ModelTexts.h"
#include "catalogue/ProgressTexts.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "files/Utf8Path.h"
#include "service/ArchiveHours.h"
#include "service/ArchiveJob.h"
#include "service/HistoryStore.h"
#include "service/WriteTarget.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <new>
#include <sstream>

namespace kt41::cli {

namespace {

// Reads the /proc/self/exe link for the running program's own path. A failed read leaves the path
// empty with the error ignored, and the bare name "kt41ctl" is returned instead.
std::filesystem::path ProgramFile() {
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return self.empty() ? std::filesystem::path("kt41ctl") : self;
}

// An unset variable comes back as an empty string, so callers treat unset and empty the same way.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// std::tm counts years from 1900 and months from 0, so both are shifted: tm_mon 0 becomes month 1.
// localtime_r fills a local struct, so no shared static buffer is involved.
driver::CivilDateTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Wraps a file name or port in guillemets so that names with spaces stay readable in messages.
std::string Quoted(const std::string& text) {
    return "«" + text + "»";
}

} // namespace

Kt41Ctl::Kt41Ctl(driver::Kt41Driver& driver, std::ostream& out, std::ostream& err)
    : driver_(driver), out_(out), err_(err) {}

// A command line that does not parse touches neither the port nor the driver: one line pointing to
// --help, then exit 2.
int Kt41Ctl::Run(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseArguments(args);
    if (!parsed.Parsed) {
        err_ << "kt41ctl: " << parsed.Error << " (справка: kt41ctl --help)\n";
        return kExitUsage;
    }
    port_ = parsed.Parsed->Port;
    // A TimeoutMs of 0 keeps the driver's own deadline, and so does a front end without a setter.
    if (parsed.Parsed->TimeoutMs != 0 && SetResponseTimeout) {
        SetResponseTimeout(std::chrono::milliseconds(parsed.Parsed->TimeoutMs));
    }
    // A command on the line takes Ctrl+C over from its first step to its
    // last: whenever it comes, the command ends with its own line, and the
    // driver sends nothing after it.
    std::optional<InterruptFlag> interrupt;
    holdInterrupt_ = false;
    // Only commands with a port arm the flag. It lives in this scope, which is why interrupt_ and
    // the driver's stop request are cleared again before Run returns.
    if (!port_.empty()) {
        interrupt.emplace();
        interrupt_ = &*interrupt;
        driver_.SetStopRequest([this] { return Interrupted(); });
    }
    int status = kExitFailure;
    // This is the fallback stop line; each command on the line replaces it with its own wording
    // before its first step.
    stoppedLine_ = "прервано (Ctrl+C)";
    // Every exception a command lets out ends here as one error line with exit 1, which keeps Run
    // from throwing.
    try {
        status = Execute(*parsed.Parsed);
    } catch (const driver::SerialPortError& e) {
        status = PortFailure(e);
    } catch (const history::HistoryError& e) {
        status = Fail(e.what());
    } catch (const std::bad_alloc&) {
        status = Fail("недостаточно памяти");
    } catch (const std::exception& e) {
        status = Fail(std::string("внутренняя ошибка: ") + e.what());
    }
    // The stop request is reset before `interrupt` is destroyed at the end of the scope, so the
    // driver never asks a flag that is gone.
    if (interrupt_ != nullptr) {
        driver_.SetStopRequest({});
        interrupt_ = nullptr;
    }
    return status;
}

// All three must hold. There must be a flag (a command with a port), Ctrl+C must have come, and no
// write may be holding it.
bool Kt41Ctl::Interrupted() const {
    return interrupt_ != nullptr && interrupt_->Raised() && !holdInterrupt_;
}

// An empty stop line, as set by current --watch, ends the command quietly with exit 0; otherwise
// the line is printed and the exit is 130.
int Kt41Ctl::Stopped() {
    if (stoppedLine_.empty()) {
        return kExitOk;
    }
    err_ << "kt41ctl: " << stoppedLine_ << '\n';
    return kExitInterrupted;
}

// Ctrl+C is checked before `done`. A step that failed because the driver refused to send after
// Ctrl+C is therefore reported as the stop, and `failed` is not called.
std::optional<int> Kt41Ctl::AfterStep(bool done, const std::function<int()>& failed) {
    if (Interrupted()) {
        return Stopped();
    }
    if (!done) {
        return failed();
    }
    return std::nullopt;
}

// The final return covers a Command value outside the listed cases and maps it to exit 2.
int Kt41Ctl::Execute(const Arguments& a) {
    switch (a.Command) {
    case TCommand::Help:
        out_ << kHelpText;
        return kExitOk;
    case TCommand::Read:
        return ReadToFile(a);
    case TCommand::Write:
        return WriteFromFile(a);
    case TCommand::Show:
        return ShowFile(a);
    case TCommand::Current:
        return PollCurrent(a);
    case TCommand::Archive:
        return ReadArchive(a);
    case TCommand::History:
        return ShowHistory(a);
    case TCommand::Clock:
        return ShowClock(a);
    case TCommand::Diff:
        return CompareConfigurations(a);
    case TCommand::Scan:
        return ScanLine(a);
    case TCommand::Conform:
        return CheckConformance(a);
    }
    return kExitUsage;
}

int Kt41Ctl::Fail(const std::string& message) {
    err_ << "kt41ctl: " << message << '\n';
    return kExitFailure;
}

// Without a DriverFault callback this is empty, and callers then print their message without a
// reason.
std::string Kt41Ctl::ExchangeFailure() const {
    return DriverFault ? catalogue::ExchangeFaultText(DriverFault()) : std::string();
}

int Kt41Ctl::FailExchange(const std::string& message) {
    const std::string why = ExchangeFailure();
    return Fail(why.empty() ? message : message + ": " + why);
}

// Without DriverFault the fault counts as NoAnswer. Both NoAnswer and None give "не отвечает"; any
// other fault is named through its catalogue text, with the address and port.
int Kt41Ctl::FailNoAnswer(const Arguments& a) {
    const driver::ExchangeFault fault =
        DriverFault ? DriverFault() : driver::ExchangeFault::NoAnswer;
    const std::string where =
        " с адресом " + std::to_string(a.Address) + " на порту " + Quoted(a.Port);
    if (fault == driver::ExchangeFault::NoAnswer || fault == driver::ExchangeFault::None) {
        return Fail("контроллер" + where + " не отвечает");
    }
    return Fail("нет связи с контроллером" + where + ": " + catalogue::ExchangeFaultText(fault));
}

// The port named by the exception is preferred; when it names none, the --port of the command is
// used.
int Kt41Ctl::PortFailure(const driver::SerialPortError& e) {
    return Fail(catalogue::PortFaultText(e.Fault(), e.Port().empty() ? port_ : e.Port()));
}

// An empty text from the catalogue means no partial-write line is printed.
void Kt41Ctl::ReportPartialWrite(const device::TKT41& model) {
    const std::string text = catalogue::PartialWriteText(model.LastConfigWrite());
    if (!text.empty()) {
        err_ << "kt41ctl: " << text << '\n';
    }
}

// NotifyWindow points at the local collector only while the file is read and is reset before
// `warnings` goes out of scope. On failure the error line is already printed and the caller only
// returns.
bool Kt41Ctl::LoadFile(device::TKT41& model, const std::string& path,
                       config_file::LoadReport& report, bool printWarnings) {
    // The reader's messages: its error is said by the report's reason, its
    // warnings name the missing elements.
    WarningLines warnings;
    model.NotifyWindow = &warnings;
    const bool loaded = config_file::LoadFromFile(model, path, &report);
    model.NotifyWindow = nullptr;
    if (!loaded) {
        Fail("файл настройки " + Quoted(path) + " не прочитан: " + report.Why);
        return false;
    }
    if (printWarnings) {
        warnings.PrintTo(err_);
    }
    return true;
}

// Without --store there is no store and no refusal. A named location that cannot be opened refuses
// the command. The user's default location only warns, and the command goes on without a store.
std::unique_ptr<service::HistoryStore> Kt41Ctl::SnapshotStore(const Arguments& a, bool* refused) {
    *refused = false;
    if (!a.Store) {
        return nullptr;
    }
    const service::HistoryLocation where{a.StoreFile};
    auto store = std::make_unique<service::HistoryStore>(
        where, StoreProgressLines(err_, ErrIsTerminal, service::LocationText(where)));
    if (store->Open() != nullptr) {
        return store;
    }
    if (where.IsNamed()) {
        Fail(store->Fault());
        *refused = true;
    } else {
        err_ << "kt41ctl: настройка не сохраняется в журнал: " << store->Fault() << '\n';
    }
    return nullptr;
}

// The order is store, connect, read, save. A Ctrl+C before the save ends with the stop line saying
// the file was not written. The save itself is not checked for Ctrl+C.
int Kt41Ctl::ReadToFile(const Arguments& a) {
    stoppedLine_ = "чтение прервано (Ctrl+C), файл " + Quoted(a.File) + " не записан";
    bool refused = false;
    const std::unique_ptr<service::HistoryStore> store = SnapshotStore(a, &refused);
    if (refused) {
        return kExitFailure;
    }
    CommandSession session(driver_, a, err_);
    session.UseHistory(store.get());
    if (const auto end =
            AfterStep(session.Connect(a.Address).has_value(), [&] { return FailNoAnswer(a); })) {
        return *end;
    }
    if (const auto end = AfterStep(session.ReadConfiguration(), [&] {
            return FailExchange("не удалось прочитать настройку контроллера");
        })) {
        return *end;
    }
    std::string why;
    if (!config_file::SaveToFile(session.Model(), a.File, &why)) {
        return Fail("не удалось сохранить файл " + Quoted(a.File) + " (" + why + ")");
    }
    return kExitOk;
}

int Kt41Ctl::WriteFromFile(const Arguments& a) {
    stoppedLine_ = "прервано (Ctrl+C), настройка в контроллер не записана";
    bool refused = false;
    const std::unique_ptr<service::HistoryStore> store = SnapshotStore(a, &refused);
    if (refused) {
        return kExitFailure;
    }
    CommandSession session(driver_, a, err_);
    session.UseHistory(store.get());
    config_file::LoadReport report;
    // Reader warnings are printed only with --force; without it an incomplete file is refused just
    // below with the report's own text.
    if (!LoadFile(session.Model(), a.File, report, a.Force)) {
        return kExitFailure;
    }
    // What the file does not hold would be written as zeros and defaults
    // nobody chose, calibration codes included: refused unless asked for.
    if (!report.Incomplete.empty() && !a.Force) {
        Fail("в файле " + Quoted(a.File) + " " + IncompleteFileText(report) +
             "; запись не выполнена (--force записывает файл как есть, нулями и значениями по "
             "умолчанию вместо недостающего)");
        return kExitUsage;
    }
    // Reached only with --force: each group of missing keys gets one warning line, saying the key
    // was filled with zeros or defaults.
    for (const config_file::MissingKeys& missing : report.Incomplete) {
        err_ << "kt41ctl: предупреждение: " << FilledKeysLine(missing) << '\n';
    }
    // From here on the model's notices go to the session's sink, which covers the connect and the
    // write.
    session.Model().NotifyWindow = &session.Sink();
    if (const auto end =
            AfterStep(session.Connect(a.Address).has_value(), [&] { return FailNoAnswer(a); })) {
        return *end;
    }
    // The file must be this controller's, or a rescue configuration that
    // fits any; another controller's or a blank one is written only when
    // asked for.
    const service::WriteTarget target = service::CheckWriteTarget(session);
    // CheckWriteTarget is not wrapped in AfterStep, so Ctrl+C during it is checked here before its
    // verdict is used.
    if (Interrupted()) {
        return Stopped();
    }
    if (!target.Fits()) {
        if (!a.Force) {
            // An identity that could not be read is a line failure (exit 1, with the driver's
            // reason). A file that does not match is a usage refusal (exit 2).
            if (target.Is == service::WriteTarget::Verdict::IdentityNotRead) {
                return FailExchange(WriteTargetRefusal(target, a.File));
            }
            Fail(WriteTargetRefusal(target, a.File));
            return kExitUsage;
        }
        err_ << "kt41ctl: " << WriteTargetWarning(target) << '\n';
    }
    // The callbacks below write into `status` by reference. Any value they set other than 0
    // survives the speed-change report at the end.
    int status = kExitOk;
    service::WriteSteps steps;
    // Behind a gateway a write that changes the controller's line speed cuts
    // the controller off: like a file the checks refuse, written only with
    // --force.
    steps.AcceptGatewaySpeedChange = [&](const device::TSpeedChange& speed) {
        if (Interrupted()) {
            status = Stopped();
            return false;
        }
        if (!a.Force) {
            Fail(catalogue::GatewaySpeedChangeText(speed) +
                 " Запись не выполнена (--force записывает всё же).");
            status = kExitUsage;
        }
        return a.Force;
    };
    if (!a.Backup.empty()) {
        steps.Backup = service::BackupTarget{a.Backup, {}};
        // Ctrl+C after the backup still stops the command before the write. A backup that was not
        // saved stops it with exit 1.
        steps.AfterBackup = [&](const service::BackupOutcome& backup) {
            // nothing was written
            if (Interrupted()) {
                status = Stopped();
                return false;
            }
            if (!backup.Saved) {
                ReportFailedBackup(backup);
                status = kExitFailure;
            }
            return backup.Saved;
        };
    }
    // Ctrl+C stops the command before the write starts; once it runs, the
    // write and following the controller onto a new speed are finished,
    // since a write stopped half-way leaves the controller with a mixture of
    // the old and the new configuration.
    steps.MayStart = [&] {
        if (Interrupted()) {
            status = Stopped();
            return false;
        }
        holdInterrupt_ = true;
        return true;
    };
    // On success the raw flag is read directly, bypassing the hold, to tell the user that a Ctrl+C
    // during the write was deferred.
    steps.Written = [&](bool written) {
        if (!written) {
            status = FailExchange("не удалось записать настройку в контроллер");
            ReportPartialWrite(session.Model());
        } else if (interrupt_ != nullptr && interrupt_->Raised()) {
            err_ << "kt41ctl: Ctrl+C во время записи: запись доведена до конца, настройка "
                    "записана полностью\n";
        }
    };
    // The Release destructor clears the hold even when WriteConfiguration throws. The exception
    // then reaches Run with Ctrl+C no longer held.
    const service::WriteOutcome outcome = [&] {
        // Whichever way the write ends, Ctrl+C is no longer held after it.
        struct Release {
            bool& Held;
            ~Release() { Held = false; }
        } release{holdInterrupt_};
        return session.WriteConfiguration(steps);
    }();
    // A port failure replaces any status set so far. Written blocks are listed only when the
    // outcome reached the Write stage.
    if (outcome.PortError) {
        const int failed = PortFailure(*outcome.PortError);
        if (outcome.Reached == service::WriteOutcome::Stage::Write) {
            ReportPartialWrite(session.Model());
        }
        return failed;
    }
    // The speed report's status is used only when nothing earlier failed, for example 0 then 1
    // when the controller does not answer at its new speed.
    if (outcome.Speed && outcome.Followed) {
        const int followed = ReportSpeedChange(*outcome.Speed, *outcome.Followed);
        status = status == kExitOk ? followed : status;
    }
    return status;
}

// Works without the line: no session and no connect. Reader warnings are always printed.
int Kt41Ctl::ShowFile(const Arguments& a) {
    device::TKT41 model(driver_);
    config_file::LoadReport report;
    if (!LoadFile(model, a.File, report, true)) {
        return kExitFailure;
    }
    WriteShowListing(model, out_);
    return kExitOk;
}

// An empty stop line makes Stopped return 0 silently, so --watch ends cleanly on Ctrl+C.
int Kt41Ctl::PollCurrent(const Arguments& a) {
    // --watch ends with Ctrl+C, whenever it comes, and without a word.
    stoppedLine_ = a.WatchSeconds == 0 ? "опрос прерван (Ctrl+C)" : "";
    CommandSession session(driver_, a, err_);
    if (const auto end =
            AfterStep(session.Connect(a.Address).has_value(), [&] { return FailNoAnswer(a); })) {
        return *end;
    }
    // The input settings decide the unit of each 4-20 mA reading.
    if (const auto end = AfterStep(session.Model().ReadInputs(), [&] {
            return FailExchange("не удалось прочитать настройку входов");
        })) {
        return *end;
    }
    device::TCurrentData data{};
    if (a.WatchSeconds == 0) {
        // A single poll, printed only after it succeeded, so a Ctrl+C or a failure prints no
        // partial listing.
        if (const auto end = AfterStep(session.Model().ReadCurrentData(data), [&] {
                return FailExchange("не удалось прочитать текущие показания");
            })) {
            return *end;
        }
        WriteCurrentListing(session.Model(), data, out_);
        return kExitOk;
    }
    // Each listing after the line with the PC's time of its poll; a poll
    // without an answer is reported and the next one tries again.
    RepeatUntilInterrupted(std::chrono::seconds(a.WatchSeconds), [&] {
        const std::string stamp = catalogue::EventLogStamp(catalogue::LocalTimeNow());
        const bool polled = session.Model().ReadCurrentData(data);
        if (polled) {
            out_ << "Опрос\t" << stamp << '\n';
            WriteCurrentListing(session.Model(), data, out_);
        } else if (!Interrupted()) {
            FailExchange(stamp + ": не удалось прочитать текущие показания");
        }
        out_.flush();
    });
    return kExitOk;
}

// The clock lines are collected in a buffer and written only after success, so a failure or Ctrl+C
// prints nothing on out.
int Kt41Ctl::ShowClock(const Arguments& a) {
    stoppedLine_ = "чтение часов прервано (Ctrl+C)";
    CommandSession session(driver_, a, err_);
    if (const auto end =
            AfterStep(session.Connect(a.Address).has_value(), [&] { return FailNoAnswer(a); })) {
        return *end;
    }
    std::ostringstream lines;
    if (const auto end = AfterStep(WriteClockLines(session.Model(), lines), [&] {
            return FailExchange("не удалось прочитать часы контроллера");
        })) {
        return *end;
    }
    out_ << lines.str();
    return kExitOk;
}

// --template wins. Otherwise the default is built from the program's path and the documents
// folder, with HomeFolder and ConfigFolder overriding $HOME and $XDG_CONFIG_HOME.
std::string Kt41Ctl::ArchiveTemplate(const Arguments& a) const {
    if (!a.Template.empty()) {
        return a.Template;
    }
    const std::string home = HomeFolder.empty() ? Environment("HOME") : HomeFolder;
    const std::string config = ConfigFolder.empty() ? Environment("XDG_CONFIG_HOME") : ConfigFolder;
    return files::Utf8FromPath(
        DefaultArchiveTemplate(ProgramFile(), UserDocumentsFolder(home, config)));
}

namespace {

// What a stored read says on the way, as kt41ctl's warning lines.
class ArchiveJobLines : public service::ArchiveJobObserver {
public:
    // exchangeFailure is asked when a read is not stored, so the driver's reason can be added
    // after the job's own reason.
    ArchiveJobLines(std::ostream& err, std::function<std::string()> exchangeFailure)
        : err_(err), exchangeFailure_(std::move(exchangeFailure)) {}

    void StoringBegun(const std::string& location) override {
        err_ << "kt41ctl: " << catalogue::StoringText(location) << '\n';
    }
    void NotStored(const std::string& why) override {
        const std::string fault = exchangeFailure_();
        err_ << "kt41ctl: "
             << catalogue::StoringSkippedText(why + (fault.empty() ? "" : ": " + fault)) << '\n';
    }
    void HistoryFailed(const std::string& text) override { err_ << "kt41ctl: " << text << '\n'; }

private:
    std::ostream& err_;
    std::function<std::string()> exchangeFailure_;
};

} // namespace

// Opens the history, connects, runs the job, maps the outcome to a status and then saves whatever
// was read.
int Kt41Ctl::ReadArchive(const Arguments& a) {
    // The history first: a file named with --store that cannot be used ends
    // the command before the line is touched; the user's own file failing
    // only leaves the read unstored.
    std::unique_ptr<service::HistoryStore> store;
    if (a.Store) {
        // --since-last needs the history to plan from, and a file given with --store must be
        // usable, so then a failure ends the command. Otherwise the read continues unstored.
        const bool required = a.SinceLast || !a.StoreFile.empty();
        store = OpenStore(a, !required);
        if (!store && required) {
            return kExitFailure;
        }
    }
    history::ArchiveHistory* const history = store ? store->Open() : nullptr;
    CommandSession session(driver_, a, err_);
    // The stop line is set only after the history is opened. It says 0 records because a Ctrl+C at
    // the connect has read none.
    stoppedLine_ = "чтение архива прервано (Ctrl+C), прочитано записей: 0";
    if (const auto end =
            AfterStep(session.Connect(a.Address).has_value(), [&] { return FailNoAnswer(a); })) {
        return *end;
    }
    // The injected clock, when given, fixes "now" for the time windows and the catch-up plan.
    const driver::CivilDateTime now = Now ? Now() : LocalTimeNow();
    const bool workbook = IsWorkbookName(a.File);

    service::ArchiveJobRequest request;
    request.Windows = {{a.From, a.To}};
    request.Now = now;
    request.History = history;
    // A workbook carries the controller's serial number; the input settings
    // decide the unit of each 4-20 mA column.
    request.ReadIdentity = workbook;
    request.ReadInputTypes = true;
    std::optional<int> planned; // the status when --since-last reads nothing
    if (a.SinceLast) {
        request.Windows.clear();
        // With --since-last the fixed window is dropped. The plan is built from the newest stored
        // hour for this serial, the current time and --max-days.
        request.Plan =
            [&](history::SerialNumber serial,
                std::optional<hours::HourNumber> newest) -> std::optional<service::CatchUpPlan> {
            const service::CatchUpPlan plan(newest, now, a.MaxDays);
            const std::string number = catalogue::SerialNumberText(serial);
            // With no stored records for this controller and no --max-days there is nothing to
            // count back from. The job is declined with exit 2.
            if (plan.NeedsLimit()) {
                Fail("в журнале " + Quoted(history->Location()) + " нет записей прибора № " +
                     number + ": задайте, сколько последних дней прочитать (--max-days)");
                planned = kExitUsage;
                return std::nullopt;
            }
            // Nothing is missing, so this is reported as a success. The plan is still returned to
            // the job.
            if (plan.UpToDate()) {
                err_ << "kt41ctl: в журнале " << Quoted(history->Location())
                     << " есть всё до текущего часа, прибор № " << number << '\n';
                planned = kExitOk;
            }
            return plan;
        };
    }
    ArchiveJobLines lines(err_, [this] { return ExchangeFailure(); });
    service::ArchiveJob job(session, request, &lines);
    // Ctrl+C stops the job between two steps.
    const ArchiveOutput io{out_, err_, ErrIsTerminal, [this] { return Interrupted(); }};
    ArchiveRead read = RunArchiveJob(job, a, io);
    service::ArchiveJobOutcome& outcome = read.Outcome;
    // An exchange the driver refused to send after Ctrl+C is the stop, not a
    // failure of the line.
    if (Interrupted() && outcome.End == service::ArchiveEnd::Failed) {
        outcome.End = service::ArchiveEnd::Cancelled;
        outcome.Start = service::ArchiveJobStart::Reading;
    }
    if (outcome.Identity) {
        read.SerialNumber = catalogue::SerialNumberText(outcome.Identity->SerialNumber);
    }
    const std::string count = std::to_string(read.Rows.size());

    // Why the read stopped early, first.
    switch (outcome.Start) {
    case service::ArchiveJobStart::Reading:
        break;
    case service::ArchiveJobStart::IdentityNotRead:
        return FailExchange(a.SinceLast ? "не удалось прочитать серийный номер прибора"
                                        : "не удалось прочитать параметры прибора");
    case service::ArchiveJobStart::InputTypesNotRead:
        return FailExchange("не удалось прочитать настройку входов");
    case service::ArchiveJobStart::StoreRefused:
        return kExitFailure; // the history said why
    case service::ArchiveJobStart::Declined:
    case service::ArchiveJobStart::UpToDate:
        return planned.value_or(kExitFailure);
    }
    int status = kExitOk;
    // Maps how the read ended to the status, with the count of records read. A port failure uses
    // the port's own message.
    switch (outcome.End) {
    case service::ArchiveEnd::Complete:
        break;
    case service::ArchiveEnd::Cancelled:
        Fail("чтение архива прервано (Ctrl+C), прочитано записей: " + count);
        status = kExitInterrupted;
        break;
    case service::ArchiveEnd::Failed: {
        const std::string why = ExchangeFailure();
        status = Fail("чтение архива прервано" + (why.empty() ? "" : ": " + why) +
                      " (прочитано записей: " + count + ")");
        break;
    }
    case service::ArchiveEnd::PortFailed:
        status = PortFailure(*outcome.PortError);
        break;
    }
    // Records kept in the history are reported even when the read ended early.
    if (outcome.Stored) {
        err_ << "kt41ctl: " << catalogue::StoredText(outcome.Location, outcome.NewHours) << '\n';
    }

    const bool complete = outcome.End == service::ArchiveEnd::Complete;
    // A read that stopped after, say, 12 records saves those 12 under PartialFileName(a.File) and
    // leaves a.File as it was. The status from the End switch still stands.
    if (!a.File.empty() && (complete || !read.Rows.empty())) {
        // A read that stopped part-way never replaces a complete file: its
        // records go beside it, under a name that says they are partial.
        const std::string path = complete ? a.File : PartialFileName(a.File);
        const std::string templateFile = workbook ? ArchiveTemplate(a) : std::string();
        std::string why;
        if (!SaveArchiveRecords(path, templateFile, read, why)) {
            Fail("не удалось сохранить файл " + Quoted(path) +
                 (workbook ? " по шаблону " + Quoted(templateFile) : "") + " (" + why + ")");
            // A save failure keeps an earlier non-zero status such as 130, and otherwise turns 0
            // into 1.
            return status == kExitOk ? kExitFailure : status;
        }
        if (!complete) {
            Fail("прочитанные записи сохранены в " + Quoted(path) + "; файл " + Quoted(a.File) +
                 " не изменён");
        }
    } else if (!a.File.empty()) {
        Fail("файл " + Quoted(a.File) + " не изменён: не прочитано ни одной записи");
    }
    // A complete read with no records is not an error: a notice on err, and the exit is still 0.
    if (complete && read.Rows.empty()) {
        err_ << catalogue::kNoArchiveRecordsText << '\n';
    }
    return status;
}

// Same opening as SnapshotStore, but the caller chooses the outcome. If the read goes on, the
// failure is a "not stored" warning; otherwise it is the command's error, and null is returned
// either way.
std::unique_ptr<service::HistoryStore> Kt41Ctl::OpenStore(const Arguments& a, bool readGoesOn) {
    const service::HistoryLocation where{a.StoreFile};
    auto store = std::make_unique<service::HistoryStore>(
        where, StoreProgressLines(err_, ErrIsTerminal, service::LocationText(where)));
    if (store->Open() != nullptr) {
        return store;
    }
    if (readGoesOn) {
        err_ << "kt41ctl: " << catalogue::StoringSkippedText(store->Fault()) << '\n';
    } else {
        Fail(store->Fault());
    }
    return nullptr;
}

} // namespace kt41::cli
