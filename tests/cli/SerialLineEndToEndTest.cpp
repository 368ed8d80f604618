// The kt41ctl program, run as a child process on the simulator's serial line
// with its own timing: stopped with Ctrl+C while it waits for the answer to
// each of its reads, it ends with status 130 and its one line, and the
// controller hears nothing from it after the signal; after a write that
// changes the line speed it leaves the line quiet until the controller has
// changed.
#include "Kt41ctlProcess.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kt41::sim::Block;
using kt41::sim::FaultKind;
using Program = kt41::testing::Kt41ctlProcess;

// The simulated controller takes this long over the answer under way: the
// program waits for it when the signal comes.
constexpr auto kLate = 400ms;

class SerialLineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_sigint_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    // Waits until the controller has taken a request of the pattern.
    bool AwaitRequest(const kt41::sim::RequestPattern& requests) {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(2ms)) {
            if (controller.CallCount(requests) > 0) {
                return true;
            }
        }
        return false;
    }

    fs::path dir;
    kt41::sim::Controller controller;
    kt41::sim::PtyServer pty{controller};
};

TEST_F(SerialLineEndToEnd, WriteStoppedDuringEachOfItsReadsSendsNothingMore) {
    kt41::testing::FakeControllerDriver unused;
    kt41::device::TKT41 model(unused);
    model.ParamDevice.SerialNumber = controller.Options().SerialNumber;
    model.Contour1.Tnorm = 57;
    const std::string file = PathOf("config.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, file));

    struct Case {
        const char* Read;
        kt41::sim::RequestPattern Requests;
    };
    for (const Case& c : {
             Case{"the connect", kt41::sim::ReadOf(Block::Identity, 4)},
             Case{"the identity", kt41::sim::ReadOf(Block::Identity, 23)},
             Case{"the backup's first read", kt41::sim::ReadOf(Block::Thermometers)},
             Case{"the backup's contour read", kt41::sim::ReadOf(Block::Contour2)},
             Case{"the backup's last read", kt41::sim::ReadOf(Block::Calibration)},
         }) {
        SCOPED_TRACE(c.Read);
        controller.ClearFaults();
        controller.ClearCalls();
        kt41::sim::Fault late;
        late.Kind = FaultKind::LateReply;
        late.Requests = c.Requests;
        late.Delay = std::chrono::duration_cast<std::chrono::milliseconds>(kLate);
        controller.AddFault(late);
        Program write({"write", "--port", pty.SlavePath(), "--address", "1", "--backup",
                       PathOf("backup.c50"), file});
        ASSERT_TRUE(AwaitRequest(c.Requests));
        const std::size_t heard = controller.Calls().size();
        write.Signal(SIGINT);
        EXPECT_EQ(write.Wait(), 130) << write.Errors();
        EXPECT_EQ(write.Errors(),
                  "kt41ctl: прервано (Ctrl+C), настройка в контроллер не записана\n");
        // Whatever it would still have sent has reached the controller by the
        // time its late answer is out.
        std::this_thread::sleep_for(kLate + 300ms);
        EXPECT_EQ(controller.Calls().size(), heard) << "sent after Ctrl+C";
        EXPECT_NE(controller.Field("contour1.Tnorm"), 57) << "written";
    }
}

// The controller takes a new speed once the line has been quiet for two
// seconds; a request before that, at the new speed, is noise to it and starts
// its wait again, so that it would never change.
TEST_F(SerialLineEndToEnd, AfterASpeedChangeTheLineStaysQuietUntilTheControllerHasChanged) {
    const std::string file = PathOf("fast.c50");
    Program read({"read", "--port", pty.SlavePath(), "--address", "1", "-o", file});
    ASSERT_EQ(read.Wait(), 0) << read.Errors();
    kt41::testing::FakeControllerDriver unused;
    kt41::device::TKT41 model(unused);
    ASSERT_TRUE(kt41::config_file::LoadFromFile(model, file));
    model.ParamDevice.MBS_speed = 1; // 19200 bit/s
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, file));

    Program write({"write", "--port", pty.SlavePath(), "--address", "1", file});
    EXPECT_EQ(write.Wait(), 0) << write.Errors();
    EXPECT_EQ(write.Errors(),
              "kt41ctl: Скорость связи прибора изменена: 19200 бит/с. Связь продолжается "
              "на новой скорости. Следующие команды - с --baud 19200.\n");
    EXPECT_EQ(controller.Baud(), 19200u);
}

} // namespace
