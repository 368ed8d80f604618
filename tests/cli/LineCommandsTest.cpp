// kt41ctl diff, scan and write --backup on a simulated line with three
// controllers.
#include "cli/Kt41Ctl.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "driver/ModbusDriver.h"
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

using namespace kt41;
namespace fs = std::filesystem;

namespace {

// Builds the options for one simulated controller at the given unit address and serial number. The
// archive days are set to zero, and the quiet time before a speed change is 100 ms, which keeps
// the speed-change test short.
sim::ControllerOptions At(std::uint8_t unit, std::uint16_t serial) {
    sim::ControllerOptions options;
    options.Address = unit;
    options.SerialNumber = serial;
    options.ArchiveDays = 0;
    options.SpeedChangeQuiet = std::chrono::milliseconds(100);
    return options;
}

} // namespace

// Three simulated controllers, at addresses 2, 5 and 9, sit on one line served through a
// pseudo-terminal. Each test runs kt41ctl in-process through Run against a real ModbusDriver. The
// driver and the controllers keep their state, such as call counts, faults and line speed, from
// one Run to the next within a test.
class LineCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_line_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer. The
        // folder it creates is removed with all its contents in TearDown.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The second and third controllers join the first one's line, so the one PtyServer built
        // on first reaches all three, as the scan test shows.
        first.ShareLine(second);
        first.ShareLine(third);
        pty = std::make_unique<sim::PtyServer>(first);
        // The simulated controllers answer at once: short waits keep the
        // silent addresses of a scan cheap.
        driver.SetTimeouts({std::chrono::milliseconds(100), std::chrono::milliseconds(20),
                            std::chrono::milliseconds(150), std::chrono::milliseconds(50), true,
                            std::chrono::milliseconds(200)});
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    // Both streams are emptied first, so each assertion sees only this command's output. A fresh
    // Kt41Ctl is built on every call. It reports driver faults through driver.LastFailure, and it
    // takes the fixture's terminal flag, which ProgressLinesOnlyOnATerminal switches between runs.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        cli::Kt41Ctl ctl(driver, out, err);
        ctl.DriverFault = [this] { return driver.LastFailure(); };
        ctl.ErrIsTerminal = terminal;
        return ctl.Run(args);
    }

    fs::path dir;
    // Each controller's serial number is 1000 plus its address, so 2 gives 1002, which the scan
    // prints as 01002.
    sim::Controller first{At(2, 1002)};
    sim::Controller second{At(5, 1005)};
    sim::Controller third{At(9, 1009)};
    std::unique_ptr<sim::PtyServer> pty;
    driver::ModbusDriver driver;
    std::ostringstream out;
    std::ostringstream err;
    bool terminal = false; // standard error is a terminal
};

// The scan covers addresses up to 10 at both 9600 and 19200. Each output line is tab-separated:
// address, five-digit serial, then the two fields the simulator reports.
TEST_F(LineCommands, ScanListsExactlyTheControllersOnTheLine) {
    ASSERT_EQ(Run({"scan", "--port", pty->SlavePath(), "--last", "10", "--baud", "9600,19200"}),
              cli::kExitOk)
        << err.str();
    // Serial numbers in five digits, as everywhere.
    EXPECT_EQ(out.str(), "2\t01002\t41\t3.2\n5\t01005\t41\t3.2\n9\t01009\t41\t3.2\n");
    EXPECT_NE(err.str().find("Найдено приборов: 3"), std::string::npos) << err.str();
    // One identity question per controller: found at 9600, not asked again at
    // 19200, and never repeated.
    for (sim::Controller* c : {&first, &second, &third}) {
        // The ReadOf(Identity, 4) and ReadOf(Identity) requests are counted apart, and each must
        // have come exactly once per controller.
        EXPECT_EQ(c->CallCount(sim::ReadOf(sim::Block::Identity, 4)), 1);
        EXPECT_EQ(c->CallCount(sim::ReadOf(sim::Block::Identity)), 1);
    }
}

TEST_F(LineCommands, AControllerWhoseIdentityCannotBeReadIsNotGivenSerialNumberZero) {
    // One lost answer to the identity read is asked again.
    second.AddFault({sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Identity), 0, 1});
    ASSERT_EQ(
        Run({"scan", "--port", pty->SlavePath(), "--first", "5", "--last", "5", "--baud", "9600"}),
        cli::kExitOk)
        << err.str();
    // With one lost answer, the retry succeeds and the line is the same as in a normal scan.
    EXPECT_EQ(out.str(), "5\t01005\t41\t3.2\n");
    // Two are a controller that answered and whose serial number is not known.
    second.AddFault({sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Identity), 0, 2});
    EXPECT_EQ(
        Run({"scan", "--port", pty->SlavePath(), "--first", "5", "--last", "5", "--baud", "9600"}),
        cli::kExitFailure);
    // With two lost answers, the controller still counts as found, but its serial and third
    // columns are placeholders and the exit status is failure.
    EXPECT_EQ(out.str(), "5\tне прочитан\t-\t3.2\n");
    EXPECT_NE(err.str().find("Найдено приборов: 1"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("kt41ctl: серийный номер не прочитан у приборов: 1"),
              std::string::npos)
        << err.str();
}

TEST_F(LineCommands, OneAddressRangeForEveryCommand) {
    // Controller addresses are 1..239, for the scan as for every command.
    EXPECT_EQ(Run({"scan", "--port", pty->SlavePath(), "--last", "240"}), cli::kExitUsage);
    EXPECT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "240", "-o", PathOf("a.c50")}),
              cli::kExitUsage);
    EXPECT_NE(err.str().find("от 1 до 239"), std::string::npos) << err.str();
}

TEST_F(LineCommands, CtrlCStopsTheScanAndKeepsWhatWasFound) {
    // The observer raises SIGINT as soon as the controller at address 5 is asked. Its answer still
    // reaches the output, and address 9 is never asked.
    second.SetCallObserver([](const sim::CallRecord&) { std::raise(SIGINT); });
    EXPECT_EQ(Run({"scan", "--port", pty->SlavePath(), "--last", "12", "--baud", "9600"}),
              cli::kExitFailure);
    EXPECT_EQ(out.str(), "2\t01002\t41\t3.2\n5\t01005\t41\t3.2\n");
    EXPECT_NE(err.str().find("Поиск прерван"), std::string::npos) << err.str();
    EXPECT_EQ(third.CallCount(sim::ReadOf(sim::Block::Identity, 4)), 0);
    // std::signal returns the handler it replaces. Setting SIG_DFL here also leaves SIGINT at its
    // default for the tests that follow.
    EXPECT_NE(std::signal(SIGINT, SIG_DFL), SIG_IGN); // the handler was put back
}

TEST_F(LineCommands, DiffShowsWhatAWriteWouldChange) {
    // A file name with "№" and a space checks that such paths are read and written.
    const std::string file = PathOf("R50_№ 01005.c50");
    ASSERT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "5", "-o", file}), cli::kExitOk)
        << err.str();
    const std::vector<std::string> device = {"--port", pty->SlavePath(), "--address", "5"};
    // The device options go after both operands, so every call compares the two named sources on
    // the controller at address 5.
    const auto diff = [&](const std::string& a, const std::string& b) {
        std::vector<std::string> args = {"diff", a, b};
        args.insert(args.end(), device.begin(), device.end());
        return Run(args);
    };
    // With no difference, diff exits with 0 and prints nothing. Comparing a file with itself gives
    // the same result.
    EXPECT_EQ(diff(file, "device"), 0) << out.str() << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(diff(file, file), 0);

    kt41::testing::FakeControllerDriver none;
    device::TKT41 edited(none);
    ASSERT_TRUE(config_file::LoadFromFile(edited, file));
    edited.Contour1.Tnorm = 61;
    edited.CalibrTemperatureAndPressure.K_P1 += 3;
    const std::string changed = PathOf("changed.c50");
    ASSERT_TRUE(config_file::SaveToFile(edited, changed));
    // The controller's own value is taken before the diff, because the last column of each line
    // holds the device side.
    const std::string tnormBefore = std::to_string(second.Field("contour1.Tnorm"));
    // Exit 1 means differences. There must be exactly two lines, in the order Contour 1 then
    // calibration: section, field label, file value, device value.
    EXPECT_EQ(diff(changed, "device"), 1);
    std::istringstream lines(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Контур 1\tНормальная темп-ра горячей воды, град\t61\t" + tnormBefore);
    ASSERT_TRUE(std::getline(lines, line));
    // rfind with position 0 checks only the prefix, since the two K_P1 values are not fixed by
    // this test.
    EXPECT_EQ(line.rfind("Калибровка\tКалибровка входов 4-20 мА: код точки 4 мА\t", 0), 0u) << line;
    EXPECT_FALSE(std::getline(lines, line));

    // Another controller's configuration: its identity is listed after the
    // settings and does not count.
    EXPECT_EQ(Run({"diff", file, "device", "--port", pty->SlavePath(), "--address", "9"}), 0)
        << out.str();
    // The serial numbers differ (01005 in the file, 01009 at address 9), yet the exit status above
    // stays 0.
    EXPECT_NE(out.str().find("Серийный номер\t01005\t01009"), std::string::npos) << out.str();
}

// Exit 2 covers each failure: a missing file, "device" without --port, no controller at address 7,
// and a port path that does not exist.
TEST_F(LineCommands, DiffTroubleExitsWithTwo) {
    EXPECT_EQ(Run({"diff", PathOf("missing.c50"), PathOf("missing.c50")}), 2);
    EXPECT_NE(err.str().find("missing.c50"), std::string::npos);
    EXPECT_EQ(Run({"diff", PathOf("missing.c50"), "device"}), 2); // no --port
    // Nobody at address 7.
    const std::string file = PathOf("a.c50");
    ASSERT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "2", "-o", file}), 0);
    EXPECT_EQ(Run({"diff", file, "device", "--port", pty->SlavePath(), "--address", "7"}), 2);
    EXPECT_EQ(Run({"diff", file, "device", "--port", PathOf("no-such-port"), "--address", "2"}), 2);
}

TEST_F(LineCommands, WriteBackupKeepsTheReplacedConfiguration) {
    const std::string file = PathOf("new.c50");
    ASSERT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "5", "-o", file}), 0);
    // Cycle is raised by 10 in the file. The backup must then hold the old value, and the
    // controller the new one.
    const std::int32_t cycleBefore = second.Field("contour2.Cycle");
    kt41::testing::FakeControllerDriver none;
    device::TKT41 edited(none);
    ASSERT_TRUE(config_file::LoadFromFile(edited, file));
    edited.Contour2.Cycle = std::uint16_t(cycleBefore + 10);
    ASSERT_TRUE(config_file::SaveToFile(edited, file));

    const std::string backup = PathOf("backup.c50");
    ASSERT_EQ(
        Run({"write", "--port", pty->SlavePath(), "--address", "5", "--backup", backup, file}), 0)
        << err.str();
    device::TKT41 saved(none);
    ASSERT_TRUE(config_file::LoadFromFile(saved, backup));
    EXPECT_EQ(saved.Contour2.Cycle, cycleBefore); // the old value
    EXPECT_EQ(second.Field("contour2.Cycle"), cycleBefore + 10);

    // A backup that cannot be saved: nothing is written.
    second.ClearCalls();
    EXPECT_EQ(Run({"write", "--port", pty->SlavePath(), "--address", "5", "--backup",
                   PathOf("no/such/folder/b.c50"), file}),
              1);
    EXPECT_NE(err.str().find("запись не выполнена"), std::string::npos) << err.str();
    EXPECT_EQ(second.CallCount(sim::WriteOf(sim::Block::Thermometers)), 0);
}

TEST_F(LineCommands, AWriteThatChangesTheLineSpeedEndsAtTheNewSpeed) {
    const std::string file = PathOf("fast.c50");
    ASSERT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "5", "-o", file}), 0);
    kt41::testing::FakeControllerDriver none;
    device::TKT41 edited(none);
    ASSERT_TRUE(config_file::LoadFromFile(edited, file));
    edited.ParamDevice.MBS_speed = 1; // 19200 bit/s
    // A known calibration value shows that the calibration block, written after the device
    // parameters, still arrived at the old speed.
    edited.CalibrTemperatureAndPressure.K_P1 = 6123;
    ASSERT_TRUE(config_file::SaveToFile(edited, file));

    second.ClearCalls();
    ASSERT_EQ(Run({"write", "--port", pty->SlavePath(), "--address", "5", file}), cli::kExitOk)
        << err.str();
    // Every block reached the controller at the old speed, the calibration
    // after the device parameters included; then the tool followed.
    EXPECT_EQ(second.CallCount(sim::WriteOf(sim::Block::Device)), 1);
    EXPECT_EQ(second.CallCount(sim::WriteOf(sim::Block::Calibration)), 1);
    EXPECT_EQ(second.Field("calibration.K_P1"), 6123);
    // Only the addressed controller changes speed; the one at address 2 stays at 9600.
    EXPECT_EQ(second.Baud(), 19200u);
    EXPECT_EQ(first.Baud(), 9600u);
    EXPECT_EQ(err.str(), "kt41ctl: Скорость связи прибора изменена: 19200 бит/с. Связь "
                         "продолжается на новой скорости. Следующие команды - с --baud 19200.\n");
    // A follow-up read at --baud 19200 proves the controller answers at the new speed.
    EXPECT_EQ(Run({"read", "--port", pty->SlavePath(), "--address", "5", "--baud", "19200", "-o",
                   PathOf("again.c50")}),
              cli::kExitOk)
        << err.str();
}

// Ctrl+C during `archive -o FILE` over an existing file: the records read so
// far go beside it, under a name that says they are partial, and the file
// stays as it was.
// The archive read and the scan rewrite a progress line on standard error
// when it is a terminal, and write none into a file or a pipe.
TEST_F(LineCommands, ProgressLinesOnlyOnATerminal) {
    sim::ArchiveWords words{};
    // Each word packs two bytes, high then low: (3 << 8) | 20 = 788. The high byte of words[1]
    // matches the record's hour, 7.
    words[0] = std::uint16_t((3 << 8) | 20);
    words[1] = std::uint16_t((7 << 8) | 5);
    first.SetArchiveRecord({2020, 3, 5, 7, 0, 0}, words);
    const std::vector<std::string> archive{"archive", "--port",     pty->SlavePath(), "--address",
                                           "2",       "--no-store", "--from",         "2020-03-05",
                                           "--to",    "2020-03-05"};
    const std::vector<std::string> scan{"scan",   "--port", pty->SlavePath(), "--last", "3",
                                        "--baud", "9600"};
    struct Case {
        const std::vector<std::string>& Args;
        std::string Progress;
    };
    // The archive text is checked in full, and the scan text ends at address 3, the last one
    // scanned. Without a terminal, not even a '\r' may appear.
    for (const Case& c : {Case{archive, "\rЧтение архива: 24 из 24, записей: 1"},
                          Case{scan, "\rПоиск: 9600 бит/с, адрес 3, 100 %"}}) {
        SCOPED_TRACE(c.Args.front());
        for (const bool onTerminal : {false, true}) {
            terminal = onTerminal;
            ASSERT_EQ(Run(c.Args), cli::kExitOk) << err.str();
            EXPECT_EQ(err.str().find(c.Progress) != std::string::npos, onTerminal) << err.str();
            EXPECT_EQ(err.str().find('\r') != std::string::npos, onTerminal) << err.str();
        }
    }
}

TEST_F(LineCommands, CtrlCLeavesTheArchiveFileAndKeepsTheRecordsBesideIt) {
    // Four records, at hours 20 to 23 of one day, carry their hour in the high byte of words[1].
    for (const int hour : {23, 22, 21, 20}) {
        sim::ArchiveWords words{};
        words[0] = std::uint16_t((3 << 8) | 20);
        words[1] = std::uint16_t((hour << 8) | 5);
        first.SetArchiveRecord({2020, 3, 5, hour, 0, 0}, words);
    }
    int asked = 0;
    first.SetCallObserver([&asked](const sim::CallRecord& call) {
        // SIGINT is raised on the third archive exchange, after that exchange's answer is given.
        if (sim::ArchiveExchange().Matches(call) && ++asked == 3) {
            std::raise(SIGINT);
        }
    });
    const std::string file = PathOf("archive.csv");
    // The existing file's content must survive the interrupted run unchanged.
    std::ofstream(file) << "complete";
    EXPECT_EQ(Run({"archive", "--port", pty->SlavePath(), "--address", "2", "--no-store", "--from",
                   "2020-03-05", "--to", "2020-03-05", "-o", file}),
              cli::kExitInterrupted)
        << err.str();
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "complete");
    std::ifstream partial(PathOf("archive.partial.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(partial, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u); // the header and the three hours asked for
    // The last line is the third record read, at hour 21, so the hours were asked from 23
    // downward.
    EXPECT_EQ(lines[3].rfind("05.03.20,21,", 0), 0u) << lines[3];
    EXPECT_NE(err.str().find("kt41ctl: чтение архива прервано (Ctrl+C), прочитано записей: 3\n"),
              std::string::npos)
        << err.str();
}
