// kt41-bench: how long the tool's big exchanges take against the simulator on
// an emulated serial line, compared with the time the line needs for them,
// with a controller that answers as late as docs/protocol.md allows (250 ms
// and ten characters after each request) and with one that answers at once
// (after the 3.5 characters of the frame gap; the cases named "-quick"). The
// late controller is what the tool must bear; the quick one shows the tool's
// own cost, which the late one's waits hide. One line per case:
//   <case> <baud> measured_s=<seconds> wire_s=<seconds> line_s=<seconds>
//       ratio=<measured/line>
// wire_s is the frames the simulator saw, 10 bits per character and 3.5
// characters of silence after every answer; line_s adds the controller's
// reply delay between each request and its answer: the least time the case
// can take. A retry or a timeout would show as a ratio well above 1.
// archive-page-8d is the archive page's own read loop (offscreen, the page
// shown, its grid filled and events run between records); it also reports
// max_gap_ms, the longest time the event loop went without processing events.
// Its plot tab is shown, so the plot draws while the read runs; with
// KT41_BENCH_GRID_ONLY=1 in the environment the grid is shown instead.
// The bus scan of every controller address (1..239) at one speed, on a line
// of three controllers answering at the longest reply delay, is held to its
// own bound instead:
//   scan-239 <baud> measured_s=<seconds> bound_s=<seconds> ratio=<measured/bound>
// where the bound is what the timing rules make the least a scan may take:
// each silent address costs the wait for the first byte of an answer that
// could still be in time (the driver's own margin included, so the ratio
// shows the scan's overhead, not that margin), each controller its probe and
// its identity read
// with 3.5 characters of quiet after each. The archive export is measured
// on its own (it exchanges nothing):
//   export-8d records=192 measured_s=<seconds>
// The readings page polls as it does on screen, its timer left to run, and
// the gaps between the polls' requests are reported (5000 ms each is right):
//   current-poll <baud> polls=<n> gap_min_ms=<ms> gap_max_ms=<ms> gap_mean_ms=<ms>
#include "BenchArguments.h"
#include "device/Addresses.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "driver/ComPort.h"
#include "driver/LineTiming.h"
#include "driver/ModbusDriver.h"
#include "driver/OleDateTime.h"
#include "driver/SerialPortError.h"
#include "pages/ArchivePage.h"
#include "pages/CurrentPage.h"
#include "service/ArchiveExport.h"
#include "service/BusScan.h"
#include "service/HistoryStore.h"
#include "service/Session.h"
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "spreadsheet/ArchiveWorkbook.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace kt41;
using Clock = std::chrono::steady_clock;

constexpr int kArchiveHours = 8 * 24;

// A controller at `baud` whose frames take their time on the wire.
sim::ControllerOptions PacedController(std::uint32_t baud) {
    sim::ControllerOptions options;
    options.WireTime = true;
    options.Settings = {{"device.MBS_speed", baud == 19200 ? 1 : 0}};
    return options;
}

// The controller of the exchange cases: as late as the line allows, paced at
// its speed.
sim::ControllerOptions LateController(std::uint32_t baud) {
    sim::ControllerOptions options = PacedController(baud);
    options.ReplyDelay = std::chrono::hours(1); // held to the longest the line allows
    return options;
}

// The two controllers every exchange and archive case runs against: the
// late one under the case's own name, the quick one with "-quick" after it.
struct ControllerKind {
    const char* Suffix;
    sim::ControllerOptions (*Options)(std::uint32_t baud);
};
constexpr ControllerKind kControllerKinds[] = {{"", LateController}, {"-quick", PacedController}};

double Seconds(std::chrono::microseconds t) {
    return std::chrono::duration<double>(t).count();
}

double CharacterSeconds(double characters, std::uint32_t baud) {
    return characters * driver::kBitsPerCharacter / double(baud);
}

struct LineTime {
    double Wire = 0; // the frames and the silence after each answer
    double Line = 0; // and the controller's reply delays
};

LineTime LineSeconds(const std::vector<sim::CallRecord>& calls, std::uint32_t baud,
                     std::chrono::microseconds replyDelay) {
    LineTime t;
    // A controller answers no sooner than the frame gap after the request.
    const double delay =
        std::max(Seconds(std::min(replyDelay, sim::Controller::LongestReplyDelay(baud))),
                 CharacterSeconds(driver::kFrameGapCharacters, baud));
    for (const sim::CallRecord& c : calls) {
        t.Wire += CharacterSeconds(double(c.RequestPdu + driver::kRtuFrameOverhead), baud);
        if (c.AnswerPdu > 0) {
            t.Wire += CharacterSeconds(double(c.AnswerPdu + driver::kRtuFrameOverhead) +
                                           driver::kFrameGapCharacters,
                                       baud);
            t.Line += delay;
        }
    }
    t.Line += t.Wire;
    return t;
}

bool RunCase(const std::string& name, std::uint32_t baud, sim::Controller& controller,
             const std::function<bool()>& work) {
    controller.ClearCalls();
    const auto start = Clock::now();
    const bool ok = work();
    const double measured = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
        std::fprintf(stderr, "%s %u: the exchange failed\n", name.c_str(), unsigned(baud));
        return false;
    }
    const LineTime line = LineSeconds(controller.Calls(), baud, controller.Options().ReplyDelay);
    std::printf("%s %u measured_s=%.3f wire_s=%.3f line_s=%.3f ratio=%.3f\n", name.c_str(),
                unsigned(baud), measured, line.Wire, line.Line, measured / line.Line);
    std::fflush(stdout);
    return true;
}

// Attaches the model to the simulator's line at `baud` and connects to the
// controller at address 1; false, said on standard error, when it does not
// answer.
bool ConnectModel(device::TKT41& model, driver::ComPort& port, const sim::PtyServer& pty,
                  std::uint32_t baud) {
    port.PortName = pty.SlavePath();
    port.BaudRate = baud;
    model.AttachPort(&port, nullptr);
    std::array<std::uint8_t, 2> version{};
    if (!model.ConnectDevice(1, version)) {
        std::fprintf(stderr, "no connection to the simulator at %u baud\n", unsigned(baud));
        return false;
    }
    return true;
}

bool Bench(std::uint32_t baud, const ControllerKind& kind) {
    const std::string suffix = kind.Suffix;
    sim::Controller controller(kind.Options(baud));
    sim::PtyServer pty(controller);
    driver::ComPort port;
    driver::ModbusDriver driver;
    device::TKT41 model(driver);
    if (!ConnectModel(model, port, pty, baud)) {
        return false;
    }

    bool ok = RunCase("config-read" + suffix, baud, controller,
                      [&] { return model.ReadConfiguration(); });
    ok = ok && RunCase("config-write" + suffix, baud, controller,
                       [&] { return model.WriteConfiguration(); });
    ok = ok && RunCase("archive-8d" + suffix, baud, controller, [&] {
             double t = 0;
             if (!model.ReadDateTime(t)) {
                 return false;
             }
             controller.ClearCalls(); // the clock read is not part of the case
             for (int i = 0; i < kArchiveHours; ++i, t -= 1.0 / 24.0) {
                 device::TArxRecord record;
                 std::uint8_t found = 0;
                 if (!model.ReadArchiveRecord(found, &record, t)) {
                     return false;
                 }
             }
             return true;
         });
    return ok;
}

constexpr const char* kUsage =
    "usage: kt41-bench [--help] [--baud 9600|19200]\n"
    "\n"
    "Runs a configuration read, a configuration write and an eight-day archive\n"
    "read (by the model and by the archive page) against the simulator on an\n"
    "emulated serial line at 9600 and at 19200 baud, the controller answering\n"
    "as late as the line allows and, in the cases named \"-quick\"\n"
    "(config-read-quick, archive-8d-quick, ...), at once, and a scan of all 239\n"
    "controller addresses at each speed; prints one line per case:\n"
    "  <case> <baud> measured_s=<seconds> wire_s=<seconds> line_s=<seconds>\n"
    "      ratio=<measured/line>\n"
    "wire_s is the time the frames of the case need on the wire (10 bits per\n"
    "character, 3.5 characters after each answer), line_s that and the\n"
    "controller's reply delays. The scan lines give bound_s, the least a scan\n"
    "may take by the timing rules. Then the archive export of the eight days\n"
    "into the delivered template, which exchanges nothing:\n"
    "  export-8d records=192 measured_s=<seconds>\n"
    "and the gaps between the readings page's polls, its timer left to run for\n"
    "six polls (about 25 s):\n"
    "  current-poll 9600 polls=6 gap_min_ms=<ms> gap_max_ms=<ms> gap_mean_ms=<ms>\n"
    "With --baud only the exchange, archive page and scan cases at that speed\n"
    "run. Exit status 0 when every case ran, 1 when one failed, 2 for an\n"
    "unknown argument.\n";

// What to run: every case, or those of one line speed.
struct BenchRun {
    std::vector<std::uint32_t> Bauds{9600, 19200};
    bool Others = true; // the export and the readings page's polls
};

// --help (or -h) prints the usage and runs nothing; --baud 9600 or 19200
// keeps to the line cases at that speed; any other argument is an error.
// Returns the exit status, or nullopt to run the cases.
std::optional<int> HandleArguments(int argc, char** argv, BenchRun* run) {
    if (argc == 3 && std::string(argv[1]) == "--baud") {
        const std::string baud = argv[2];
        if (baud == "9600" || baud == "19200") {
            run->Bauds = {std::uint32_t(std::stoul(baud))};
            run->Others = false;
            return std::nullopt;
        }
    }
    return kt41::bench::HelpOrUnknownArgument(argc, argv, "kt41-bench", kUsage);
}

// What the archive page needs of the main window, and no more. Archive reads
// are not stored: the bench must not write into the user's history, and
// kt41-history-bench measures storing on its own.
class BenchHost : public pages::PageHost {
public:
    explicit BenchHost(service::Session& session) : session_(session) {
        settings_.StoreArchive = false;
    }
    device::TKT41& Model() override { return session_.Model(); }
    service::Session& Session() override { return session_; }
    service::HistoryStore& History() override { return history_; }
    const gui::RunTimeSettings& CurrentSettings() const override { return settings_; }
    void PostProgress(int code, std::uint32_t lParam) override {
        if (code == device::progress::ReadArchiveDone) {
            ok = lParam == 0;
        }
    }
    void LogMessage(const QString&) override {}
    int MeasuredTextHeight() const override { return 0; }
    void ReportPortError(const driver::SerialPortError&) override { ok = false; }
    void OpenContourDialog(pages::ContourDialog, int) override {}
    void ExportArchive(const std::vector<device::TArxRecord>&, const device::AnalogTypes&,
                       const std::string&) override {}
    void CompareWithStoredConfiguration(std::int64_t) override {}
    void LoadStoredConfiguration(std::int64_t) override {}

    bool ok = false;

private:
    service::Session& session_;
    gui::RunTimeSettings settings_;
    service::HistoryStore history_;
};

// The archive page reads the eight days that end yesterday (192 reads).
bool BenchArchivePage(std::uint32_t baud, const ControllerKind& kind) {
    const std::string name = std::string("archive-page-8d") + kind.Suffix;
    sim::Controller controller(kind.Options(baud));
    sim::PtyServer pty(controller);
    driver::ModbusDriver driver;
    service::Session session(driver);
    if (!ConnectModel(session.Model(), session.Port(), pty, baud) ||
        !session.Model().ReadInputs()) {
        return false;
    }

    BenchHost host(session);
    pages::ArchivePage page(host);
    page.resize(1000, 600);
    page.show();
    // The plot beside the grid is shown, so it draws while the read runs.
    if (qEnvironmentVariableIsEmpty("KT41_BENCH_GRID_ONLY")) {
        page.findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(1);
    }
    page.AdvDateTimePickerArx_End->setDate(QDate::currentDate().addDays(-1));
    QApplication::processEvents();

    // The longest stretch between two passes of the event loop during the read.
    Clock::time_point lastPass{};
    double maxGap = 0;
    const auto pass = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
            const auto now = Clock::now();
            if (lastPass != Clock::time_point{}) {
                maxGap = std::max(
                    maxGap, std::chrono::duration<double, std::milli>(now - lastPass).count());
            }
            lastPass = now;
        });
    const bool ok = RunCase(name, baud, controller, [&] {
        // The page runs its read from the event loop, until the read ends.
        QEventLoop loop;
        QObject::connect(&page, &pages::ArchivePage::ReadEnded, &loop, &QEventLoop::quit);
        lastPass = Clock::now();
        page.AdvGlowButton_ReadArx->click();
        if (page.Reading()) {
            loop.exec();
        }
        return host.ok && page.Records().size() > 0;
    });
    QObject::disconnect(pass);
    if (ok) {
        std::printf("%s %u max_gap_ms=%.1f records=%zu\n", name.c_str(), unsigned(baud), maxGap,
                    page.Records().size());
        std::fflush(stdout);
    }
    return ok;
}

// The Modbus driver noting when each current-data request goes to the line.
class PollTimingDriver : public driver::ModbusDriver {
public:
    bool
    Get_Current_Data_KT41(std::uint8_t address,
                          std::span<std::uint8_t, protocol::kCurrentDataBytes> buffer) override {
        Requests.push_back(Clock::now());
        return ModbusDriver::Get_Current_Data_KT41(address, buffer);
    }
    std::vector<Clock::time_point> Requests;
};

// The readings page shown and left to poll on its own timer: the gaps between
// the polls after the quick first one.
bool BenchCurrentPoll(std::uint32_t baud) {
    constexpr std::size_t kPolls = 6;
    sim::ControllerOptions options = PacedController(baud);
    options.ArchiveDays = 0;
    sim::Controller controller(options);
    sim::PtyServer pty(controller);
    PollTimingDriver driver;
    service::Session session(driver);
    if (!ConnectModel(session.Model(), session.Port(), pty, baud) ||
        !session.Model().ReadInputs()) {
        return false;
    }
    BenchHost host(session);
    pages::CurrentPage page(host);
    page.resize(794, 500);
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (driver.Requests.size() >= kPolls + 1) {
            loop.quit();
        }
    });
    watch.start(20);
    page.show(); // the first poll 50 ms later, then every 5 s
    loop.exec();
    page.hide();
    // The first gap is the quick first tick's; the polls' pace starts after it.
    double low = 1e9;
    double high = 0;
    double sum = 0;
    for (std::size_t k = 2; k < driver.Requests.size(); ++k) {
        const double gap =
            std::chrono::duration<double, std::milli>(driver.Requests[k] - driver.Requests[k - 1])
                .count();
        low = std::min(low, gap);
        high = std::max(high, gap);
        sum += gap;
    }
    const std::size_t gaps = driver.Requests.size() - 2;
    std::printf("current-poll %u polls=%zu gap_min_ms=%.1f gap_max_ms=%.1f gap_mean_ms=%.1f\n",
                unsigned(baud), gaps + 1, low, high, sum / double(gaps));
    std::fflush(stdout);
    return true;
}

// A full scan of a line with three controllers at one speed, each answering
// as late as the line allows.
bool BenchScan(std::uint32_t baud) {
    sim::ControllerOptions options = LateController(baud);
    options.ArchiveDays = 0;
    sim::Controller first(options);
    options.Address = 120;
    sim::Controller second(options);
    options.Address = device::kLastAddress;
    sim::Controller third(options);
    first.ShareLine(second);
    first.ShareLine(third);
    sim::PtyServer pty(first);

    driver::ModbusDriver driver;
    service::Session session(driver);
    session.Port().PortName = pty.SlavePath();
    service::TBusScan scan(session, device::kFirstAddress, device::kLastAddress, {baud});
    const auto start = Clock::now();
    while (scan.Step()) {
    }
    const double measured = std::chrono::duration<double>(Clock::now() - start).count();
    if (scan.Found().size() != 3 ||
        !std::all_of(scan.Found().begin(), scan.Found().end(),
                     [](const service::TScanFinding& f) { return f.IdentityRead; })) {
        std::fprintf(stderr, "scan-239 %u: found %zu controllers instead of 3\n", unsigned(baud),
                     scan.Found().size());
        return false;
    }
    // The probe: function, first register, count (5 bytes); its answer:
    // function, byte count, four registers (10 bytes). The identity read
    // answers 23 registers (48 bytes).
    constexpr std::size_t kProbePdu = 5;
    constexpr std::size_t kProbeAnswerPdu = 10;
    constexpr std::size_t kIdentityAnswerPdu = 48;
    const driver::ExchangeTimeouts probe =
        driver::RtuExchangeTimeouts(driver::LineTimeouts{}, baud, kProbePdu, kProbeAnswerPdu);
    const double delay = Seconds(sim::Controller::LongestReplyDelay(baud));
    const auto exchange = [&](std::size_t answerPdu) {
        return CharacterSeconds(double(kProbePdu + answerPdu + 2 * driver::kRtuFrameOverhead) +
                                    driver::kFrameGapCharacters,
                                baud) +
               delay;
    };
    const int addresses = device::kLastAddress - device::kFirstAddress + 1;
    const double bound = (addresses - 3) * Seconds(probe.FirstByte) +
                         3 * (exchange(kProbeAnswerPdu) + exchange(kIdentityAnswerPdu));
    std::printf("scan-239 %u measured_s=%.3f bound_s=%.3f ratio=%.3f\n", unsigned(baud), measured,
                bound, measured / bound);
    std::fflush(stdout);
    return true;
}

// The workbook of an eight-day archive: 192 records as the archive grid shows
// them, filled into the delivered template and written to a temporary file
// (the desktop is not asked to open it).
bool BenchExport() {
    // Eight days of records, newest first, as the archive page holds them.
    std::vector<device::TArxRecord> records;
    for (int r = 0; r < kArchiveHours; ++r) {
        device::TArxRecord record;
        record.Day = static_cast<std::uint16_t>(11 - r / 24);
        record.Month = 12;
        record.Year = 26;
        record.Hour = static_cast<std::uint16_t>(23 - r % 24);
        for (int c = 0; c < 8; ++c) {
            record.Temp[c] = 43.0F + static_cast<float>(c) + static_cast<float>(r % 10) / 10.0F;
        }
        record.Analog = {0.45F, 0.52F, 57.0F, 100.0F};
        records.push_back(record);
    }
    const device::AnalogTypes types = {1, 1, 0, 0}; // pressure, pressure, two positions
    const std::filesystem::path workbook = std::filesystem::temp_directory_path() /
                                           ("kt41-bench-" + std::to_string(getpid()) + ".xlsx");
    const auto start = Clock::now();
    try {
        const spreadsheet::ArchiveSheet sheet =
            service::ArchiveSheetOf(records, types, "12345", "11.12.2026");
        spreadsheet::WriteArchiveWorkbook(std::filesystem::path(KT41_DELIVERED_TEMPLATE), workbook,
                                          sheet);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export-8d: %s\n", error.what());
        return false;
    }
    const double measured = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove(workbook);
    std::printf("export-8d records=%d measured_s=%.3f\n", kArchiveHours, measured);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    BenchRun run;
    if (const auto status = HandleArguments(argc, argv, &run)) {
        return *status;
    }

    bool ok = true;
    for (std::uint32_t baud : run.Bauds) {
        for (const ControllerKind& kind : kControllerKinds) {
            ok = Bench(baud, kind) && ok;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    for (std::uint32_t baud : run.Bauds) {
        for (const ControllerKind& kind : kControllerKinds) {
            ok = BenchArchivePage(baud, kind) && ok;
        }
    }
    for (std::uint32_t baud : run.Bauds) {
        ok = BenchScan(baud) && ok;
    }
    if (run.Others) {
        ok = BenchExport() && ok;
        ok = BenchCurrentPoll(9600) && ok;
    }
    return ok ? 0 : 1;
}
