// The session over a fake driver: the state a window shows, the connect's two
// attempts, the configuration write with its questions in order, the backup
// and the reads into a model of its own.
#include "service/Session.h"

#include "config_file/ConfigComparison.h"
#include "config_file/ConfigFile.h"
#include "device/ProgressCodes.h"
#include "modbus/Words.h"
#include "service/ConfigBackup.h"
#include "service/ConfigSnapshots.h"
#include "service/HistoryStore.h"
#include "service/LineUse.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kt41::service {
namespace {

using Line = LineStatus::State;
using testing::FakeControllerDriver;

TEST(SessionCommands, FollowTheLineWhatTheModelHoldsAndWhoHoldsTheLine) {
    const auto archive = std::optional(LineJob::Archive);
    const struct {
        SessionState State;
        SessionCommands Commands;
    } rows[] = {
        // pages read write open save compare scan calibrate disconnects
        {{Line::Closed, ModelState::Blank, std::nullopt},
         {true, false, false, true, true, false, true, true, false}},
        {{Line::Answering, ModelState::Blank, std::nullopt},
         {true, true, false, true, true, true, false, true, true}},
        {{Line::Answering, ModelState::Read, std::nullopt},
         {true, true, true, true, true, true, false, true, true}},
        {{Line::Silent, ModelState::Read, std::nullopt},
         {true, true, true, true, true, true, false, true, true}},
        {{Line::Answering, ModelState::Stale, std::nullopt},
         {false, true, false, false, false, true, false, true, true}},
        {{Line::Closed, ModelState::Stale, std::nullopt},
         {false, false, false, false, false, false, true, true, false}},
        // A job holds the line: nothing else that uses it may start; the
        // connect command still ends the connection (and the job first).
        {{Line::Answering, ModelState::Read, archive},
         {true, false, false, true, true, false, false, false, true}},
        {{Line::Closed, ModelState::Blank, LineJob::Scan},
         {true, false, false, true, true, false, false, false, false}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CommandsOf(row.State), row.Commands)
            << "line " << int(row.State.Line) << ", model " << int(row.State.Model) << ", busy "
            << row.State.Busy.has_value();
    }
}

// The one answer to "who uses the line": a job that holds it, else the page
// the user has open, if it is one whose timer or read uses the line.
TEST(LineUse, AJobFirstThenThePageOpen) {
    const SessionState free{Line::Answering, ModelState::Read, std::nullopt};
    const SessionState reading{Line::Answering, ModelState::Read, LineJob::Archive};
    EXPECT_TRUE(LineUseOf(free, LinePage::Other).Free());
    EXPECT_EQ(LineUseOf(free, LinePage::Manual), (LineUse{std::nullopt, LinePage::Manual}));
    EXPECT_EQ(LineUseOf(reading, LinePage::Other), (LineUse{LineJob::Archive, LinePage::Other}));
    EXPECT_EQ(LineUseOf(reading, LinePage::Readings).Job, LineJob::Archive);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt41_session_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        session.Port().PortName = "/dev/ttyUSB0";
        session.Port().BaudRate = 9600;
        session.AttachObserver(&window);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    // The calls the driver saw that write to the controller.
    int Writes() const {
        return int(std::count_if(driver.Calls.begin(), driver.Calls.end(),
                                 [](const std::string& c) { return c.starts_with("Write_"); }));
    }

    // The window: the codes it is passed, and the state changes it is told.
    struct Window : SessionObserver {
        void Progress(int code, std::uint32_t lParam) override { Codes.emplace_back(code, lParam); }
        void ShowMessage(const std::string&, const std::string&, driver::MessageIcon) override {}
        void SessionStateChanged() override { ++StateChanges; }
        void PortFailed(const driver::SerialPortError& error) override {
            PortFaults.push_back(error.Fault());
        }
        std::vector<std::pair<int, std::uint32_t>> Codes;
        int StateChanges = 0;
        std::vector<driver::PortFault> PortFaults;
    };

    std::filesystem::path dir;
    FakeControllerDriver driver;
    Window window;
    Session session{driver};
};

TEST_F(SessionTest, ConnectTriesTwiceAndReadAndDisconnectSayWhatTheModelHolds) {
    EXPECT_EQ(session.State(), (SessionState{Line::Closed, ModelState::Blank, std::nullopt}));
    EXPECT_EQ(driver.Port, &session.Port());

    driver.ConnectFailures = 2;
    EXPECT_FALSE(session.Connect(17));
    EXPECT_EQ(driver.Calls.size(), 2u);
    EXPECT_EQ(session.State(), (SessionState{Line::Closed, ModelState::Blank, std::nullopt}));

    driver.ConnectFailures = 1;
    driver.Version = {3, 2};
    EXPECT_EQ(session.Connect(17), std::uint16_t(0x0203)); // 3.2, low byte first
    EXPECT_EQ(session.State(), (SessionState{Line::Answering, ModelState::Blank, std::nullopt}));

    EXPECT_TRUE(session.ReadConfiguration());
    EXPECT_EQ(session.State().Model, ModelState::Read);
    // The session is the model's progress sink: it follows the outcome of
    // every exchange itself, whoever runs it, and passes each code on.
    window.Codes.clear();
    window.StateChanges = 0;
    driver.FailAtCall = int(driver.Calls.size()) + 1;
    device::TCurrentData data{};
    EXPECT_FALSE(session.Model().ReadCurrentData(data));
    EXPECT_EQ(session.State().Line, Line::Silent);
    EXPECT_EQ(window.StateChanges, 1);
    EXPECT_EQ(window.Codes.back(), (std::pair{int(device::progress::ReadCurrentDone), 1u}));
    session.Progress(device::progress::ReadCurrentDone, 0); // a page's own code
    EXPECT_EQ(session.State().Line, Line::Answering);
    EXPECT_EQ(window.StateChanges, 2);
    EXPECT_EQ(window.Codes.back(), (std::pair{int(device::progress::ReadCurrentDone), 0u}));

    // A read that fails, or that the line ends, leaves a model reset half-way.
    driver.FailAtCall = int(driver.Calls.size()) + 3;
    EXPECT_FALSE(session.ReadConfiguration());
    EXPECT_EQ(session.State().Model, ModelState::Stale);
    EXPECT_TRUE(session.ReadConfiguration());
    driver.ThrowAtCall = int(driver.Calls.size()) + 1;
    EXPECT_THROW(session.ReadConfiguration(), driver::SerialPortError);
    EXPECT_EQ(session.State().Model, ModelState::Stale);

    session.Disconnect();
    EXPECT_EQ(session.State(), (SessionState{Line::Closed, ModelState::Stale, std::nullopt}));
}

// A job holds the line for its lifetime, and only one can; a port that fails
// under an exchange the session runs for a page is told to the window once.
TEST_F(SessionTest, AHoldKeepsTheLineAndAFailingPortIsToldToTheWindow) {
    {
        LineHold hold(session, LineJob::Scan);
        EXPECT_EQ(session.Busy(), LineJob::Scan);
        EXPECT_EQ(session.State().Busy, LineJob::Scan);
        EXPECT_THROW(LineHold(session, LineJob::Archive), std::logic_error);
        EXPECT_EQ(session.Busy(), LineJob::Scan);
    }
    EXPECT_FALSE(session.Busy());
    EXPECT_EQ(window.StateChanges, 2) << "taken and freed";

    driver.ThrowAtCall = int(driver.Calls.size()) + 1;
    EXPECT_FALSE(session.Exchange([&] { session.Model().ReadInputs(); }));
    EXPECT_EQ(window.PortFaults.size(), 1u);
    driver.ThrowAtCall = int(driver.Calls.size()) + 1;
    EXPECT_FALSE(session.QuietExchange([&] { session.Model().ReadInputs(); }));
    EXPECT_EQ(window.PortFaults.size(), 1u) << "a quiet exchange tells nobody";
    EXPECT_TRUE(session.Exchange([&] { session.Model().ReadInputs(); }));
}

// What a configuration write asks and tells, in order, and how it ends.
TEST_F(SessionTest, AWriteAsksItsQuestionsInOrderAndAnyNoStopsIt) {
    const struct {
        const char* What;
        std::string Port;
        int SpeedCode;        // the model's MBS_speed; the controller holds 0 (9600)
        bool Backup;          // a backup before the write
        int BackupReadFailAt; // the backup read's call that fails (0: none)
        bool AcceptSpeed, KeepOnWithoutBackup, Start;
        int WriteFailAt, WriteThrowAt; // the write's call, counted from its first
        std::vector<std::string> Steps;
        bool Declined, Written;
        WriteOutcome::Stage Reached;
        bool PortError;
        std::optional<device::TSpeedFollow> Followed;
        int Writes; // block writes sent: a whole configuration is 12
    } cases[] = {
        {"a plain write",
         "/dev/ttyUSB0",
         0,
         false,
         0,
         false,
         false,
         true,
         0,
         0,
         {"start?", "written"},
         false,
         true,
         WriteOutcome::Stage::Write,
         false,
         {},
         12},
        {"a backup first",
         "/dev/ttyUSB0",
         0,
         true,
         0,
         false,
         false,
         true,
         0,
         0,
         {"backing up", "backup saved", "start?", "written"},
         false,
         true,
         WriteOutcome::Stage::Write,
         false,
         {},
         12},
        {"a backup that is not read, and no write without one",
         "/dev/ttyUSB0",
         0,
         true,
         2,
         false,
         false,
         true,
         0,
         0,
         {"backing up", "backup not read"},
         true,
         false,
         WriteOutcome::Stage::Checks,
         false,
         {},
         0},
        {"a backup that is not read, and a write without one",
         "/dev/ttyUSB0",
         0,
         true,
         2,
         false,
         true,
         true,
         0,
         0,
         {"backing up", "backup not read", "start?", "written"},
         false,
         true,
         WriteOutcome::Stage::Write,
         false,
         {},
         12},
        {"not started",
         "/dev/ttyUSB0",
         0,
         false,
         0,
         false,
         false,
         false,
         0,
         0,
         {"start?"},
         true,
         false,
         WriteOutcome::Stage::Checks,
         false,
         {},
         0},
        {"refused half-way",
         "/dev/ttyUSB0",
         0,
         false,
         0,
         false,
         false,
         true,
         4,
         0,
         {"start?", "not written"},
         false,
         false,
         WriteOutcome::Stage::Write,
         false,
         {},
         3},
        {"the line lost half-way",
         "/dev/ttyUSB0",
         0,
         false,
         0,
         false,
         false,
         true,
         0,
         4,
         {"start?"},
         false,
         false,
         WriteOutcome::Stage::Write,
         true,
         {},
         3},
        {"a new speed on a serial line is followed",
         "/dev/ttyUSB0",
         1,
         false,
         0,
         false,
         false,
         true,
         0,
         0,
         {"start?", "written", "following 19200"},
         false,
         true,
         WriteOutcome::Stage::Follow,
         false,
         device::TSpeedFollow::NoAnswer,
         12},
        {"a new speed behind a gateway, refused",
         "tcp://gateway:502",
         1,
         false,
         0,
         false,
         false,
         true,
         0,
         0,
         {"gateway 9600 -> 19200?"},
         true,
         false,
         WriteOutcome::Stage::Checks,
         false,
         {},
         0},
        {"a new speed behind a gateway, accepted",
         "tcp://gateway:502",
         1,
         false,
         0,
         true,
         false,
         true,
         0,
         0,
         {"gateway 9600 -> 19200?", "start?", "written"},
         false,
         true,
         WriteOutcome::Stage::Follow,
         false,
         device::TSpeedFollow::Gateway,
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FakeControllerDriver line;
        Session writer(line);
        writer.Port().PortName = c.Port;
        writer.Port().BaudRate = 9600;
        writer.Model().ParamDevice.MBS_speed = std::uint16_t(c.SpeedCode);
        // The calls before the write: the gateway's speed check, the backup.
        const int checks = (c.Port.starts_with("tcp://") ? 2 : 0) + (c.Backup ? 13 : 0);
        line.FailAtCall = c.BackupReadFailAt != 0 ? c.BackupReadFailAt
                          : c.WriteFailAt != 0    ? checks + c.WriteFailAt
                                                  : 0;
        line.ThrowAtCall = c.WriteThrowAt != 0 ? checks + c.WriteThrowAt : 0;

        std::vector<std::string> steps;
        WriteSteps plan;
        plan.AcceptGatewaySpeedChange = [&](const device::TSpeedChange& change) {
            steps.push_back("gateway " + std::to_string(change.From) + " -> " +
                            std::to_string(change.To) + "?");
            return c.AcceptSpeed;
        };
        if (c.Backup) {
            plan.Backup = BackupTarget{{}, PathOf("backups")};
            plan.BackingUp = [&] { steps.push_back("backing up"); };
            plan.AfterBackup = [&](const BackupOutcome& backup) {
                steps.push_back(!backup.Read   ? "backup not read"
                                : backup.Saved ? "backup saved"
                                               : "backup not saved");
                return backup.Saved || c.KeepOnWithoutBackup;
            };
        }
        plan.MayStart = [&] {
            steps.push_back("start?");
            return c.Start;
        };
        plan.Written = [&](bool written) { steps.push_back(written ? "written" : "not written"); };
        plan.FollowingSpeed = [&](const device::TSpeedChange& change) {
            steps.push_back("following " + std::to_string(change.To));
        };

        const WriteOutcome outcome = writer.WriteConfiguration(plan);
        EXPECT_EQ(steps, c.Steps);
        EXPECT_EQ(outcome.Declined, c.Declined);
        EXPECT_EQ(outcome.Written, c.Written);
        EXPECT_EQ(outcome.Reached, c.Reached);
        EXPECT_EQ(outcome.PortError.has_value(), c.PortError);
        EXPECT_EQ(outcome.Followed, c.Followed);
        EXPECT_EQ(outcome.Speed.has_value(), c.Followed.has_value());
        EXPECT_EQ(
            int(std::count_if(line.Calls.begin(), line.Calls.end(),
                              [](const std::string& call) { return call.starts_with("Write_"); })),
            c.Writes);
    }
}

TEST_F(SessionTest, TheBackupIsAModelOfItsOwnNamedAfterTheSerialNumberAndTheLocalTime) {
    session.Model().ParamDevice.SerialNumber = 777; // the pages' model: a file's
    session.Model().Contour1.Cycle = 55;
    modbus::PutWord(driver.DeviceInfo, 1, 1234); // the controller's serial number
    session.Model().Address = 17;

    window.Codes.clear();
    ConfigBackup backup(session);
    ASSERT_TRUE(backup.Read());
    EXPECT_EQ(backup.Copy().Address, 17);
    // Its read is told to the window through the session, as the model's are.
    EXPECT_FALSE(window.Codes.empty());
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(backup.FileName(1797007203), "R50_№ 01234 2026-12-11 16-40-03.c50");
    const BackupOutcome saved = session.BackUp({{}, PathOf("CNF/Резервные копии")}, 1797007203);
    ASSERT_TRUE(saved.Saved) << saved.Why;
    EXPECT_EQ(saved.Path, PathOf("CNF/Резервные копии/R50_№ 01234 2026-12-11 16-40-03.c50"));
    FakeControllerDriver none;
    device::TKT41 loaded(none);
    ASSERT_TRUE(config_file::LoadFromFile(loaded, saved.Path));
    EXPECT_EQ(loaded.ParamDevice.SerialNumber, 1234);
    // The pages' model is as it was.
    EXPECT_EQ(session.Model().ParamDevice.SerialNumber, 777);
    EXPECT_EQ(session.Model().Contour1.Cycle, 55);
    EXPECT_EQ(Writes(), 0);

    // A file of the caller's, and a folder that cannot be made.
    EXPECT_TRUE(session.BackUp({PathOf("copy.c50"), {}}, 0).Saved);
    const BackupOutcome refused = session.BackUp({{}, PathOf("copy.c50/sub")}, 0);
    EXPECT_TRUE(refused.Read);
    EXPECT_FALSE(refused.Saved);
    EXPECT_FALSE(refused.Why.empty());
}

TEST_F(SessionTest, ReadsIntoAModelOfItsOwnLeaveThePagesModelAlone) {
    modbus::PutWord(driver.DeviceInfo, 1, 4321);
    modbus::PutWord(driver.Contours[0], 39, 99); // contour 1's Cycle
    session.Model().Contour1.Cycle = 5;

    const auto controller = session.ReadControllerConfiguration();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Contour1.Cycle, 99);
    EXPECT_EQ(controller->ParamDevice.SerialNumber, 4321);
    const auto identity = session.ReadControllerIdentity();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->SerialNumber, 4321);
    EXPECT_EQ(session.Model().Contour1.Cycle, 5);
    EXPECT_EQ(session.Model().ParamDevice.SerialNumber, 0);
    EXPECT_EQ(session.State().Model, ModelState::Blank);

    driver.FailAtCall = int(driver.Calls.size()) + 1;
    EXPECT_EQ(session.ReadControllerConfiguration(), nullptr);
    driver.FailAtCall = int(driver.Calls.size()) + 1;
    EXPECT_FALSE(session.ReadControllerIdentity());
}

// The session stores every configuration read, the backup before a write and
// a write that got through, in its history; with storing off, nothing. What
// is stored loads back as the configuration it was.
TEST_F(SessionTest, ConfigurationsAreStoredAsSnapshotsOfTheirKindAndLoadBack) {
    HistoryStore store(HistoryLocation{(dir / "archive.sqlite").string()});
    session.UseHistory(&store);
    session.SetSnapshotUser("ivan");
    session.Port().PortName = "/dev/ttyUSB3";
    modbus::PutWord(std::span(driver.DeviceInfo), 1, 4211); // the serial number
    ASSERT_TRUE(session.Connect(17));
    session.Model().Address = 17;

    bool storing = false;
    session.SetSnapshotStoring([&] { return storing; });
    ASSERT_TRUE(session.ReadConfiguration());
    EXPECT_FALSE(std::filesystem::exists(dir / "archive.sqlite")) << "storing off makes nothing";

    storing = true;
    ASSERT_TRUE(session.ReadConfiguration());
    const std::string before = config_file::ConfigurationText(session.Model());
    session.Model().Contour1.Tnorm = std::uint16_t(session.Model().Contour1.Tnorm + 5);
    WriteSteps steps;
    steps.Backup = BackupTarget{(dir / "backup.c50").string(), {}};
    steps.AfterBackup = [](const BackupOutcome& backup) { return backup.Saved; };
    ASSERT_TRUE(session.WriteConfiguration(steps).Written);
    // A write that fails half-way stores no "written" snapshot.
    driver.FailAtCall = int(driver.Calls.size()) + 3;
    EXPECT_FALSE(session.WriteConfiguration({}).Written);
    driver.FailAtCall = 0;

    history::ArchiveHistory* history = store.Open();
    ASSERT_NE(history, nullptr) << store.Fault();
    const std::vector<history::SnapshotHeader> listed = history->Snapshots(4211);
    std::vector<history::SnapshotKind> kinds;
    for (const history::SnapshotHeader& header : listed) {
        kinds.push_back(header.Kind);
        EXPECT_EQ(header.Port, "/dev/ttyUSB3");
        EXPECT_EQ(header.Address, 17);
        EXPECT_EQ(header.User, "ivan");
    }
    EXPECT_EQ(kinds, (std::vector{history::SnapshotKind::Written, history::SnapshotKind::Backup,
                                  history::SnapshotKind::Read}));

    // The backup is the configuration read before the write; the latest is
    // the one written.
    device::TKT41 loaded(driver);
    const auto backup =
        FindSnapshot(*history, {4211, SnapshotReference::Pick::Id, 0, 0, 0, listed[1].Id});
    ASSERT_TRUE(backup);
    std::string why;
    ASSERT_TRUE(LoadSnapshot(*backup, loaded, &why)) << why;
    EXPECT_EQ(config_file::ConfigurationText(loaded), before);
    const auto latest = FindSnapshot(*history, {4211});
    ASSERT_TRUE(latest);
    ASSERT_TRUE(LoadSnapshot(*latest, loaded, &why)) << why;
    EXPECT_TRUE(config_file::CompareConfigurations(loaded, session.Model(), ".").SameSettings());
}

} // namespace
} // namespace kt41::service
