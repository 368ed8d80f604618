// A controller that answers 200 ms after each request, as docs/protocol.md
// advises, with the driver's own waits: every operation of the tool works
// without a retry (the number of requests the controller saw tells), and the
// scan finds it at either speed. (The longest reply
// the page allows is left to kt41-bench, which measures a run long enough to
// show the rare answer that a busy machine delivers late.)
#include "SimulatedLine.h"

#include "device/TKT41.h"
#include "service/BusScan.h"
#include "service/Session.h"

#include <gtest/gtest.h>

namespace kt41::testing {
namespace {

using namespace std::chrono_literals;
using device::TKT41;

sim::ControllerOptions Advised(std::uint8_t address = 1, std::uint32_t baud = 9600) {
    sim::ControllerOptions options;
    options.Address = address;
    options.SerialNumber = std::uint16_t(1000 + address);
    options.ReplyDelay = 200ms;
    options.Settings = {{"device.MBS_speed", baud == 19200 ? 1 : 0}};
    return options;
}

class AdvisedReplyDelay : public ::testing::Test {
protected:
    AdvisedReplyDelay() { model.AttachPort(&line.Port, nullptr); }
    void SetUp() override {
        std::array<std::uint8_t, 2> version{};
        ASSERT_TRUE(model.ConnectDevice(1, version)) << line.Driver.LastError();
        line.Controller.ClearCalls();
    }

    SimulatedLine line{Transport::Pty, Advised()};
    TKT41 model{line.Driver};
};

TEST_F(AdvisedReplyDelay, ConfigurationReadAndWrite) {
    ASSERT_TRUE(model.ReadConfiguration()) << line.Driver.LastError();
    EXPECT_EQ(line.Controller.Calls().size(), 13u);
    model.Contour1.PK = 11;
    ASSERT_TRUE(model.WriteConfiguration()) << line.Driver.LastError();
    EXPECT_EQ(line.Controller.Calls().size(), 13u + 16u);
    EXPECT_EQ(line.Controller.Field("contour1.PK"), 11);
}

TEST_F(AdvisedReplyDelay, CurrentDataArchiveClockAndManualWrites) {
    device::TCurrentData data{};
    ASSERT_TRUE(model.ReadCurrentData(data)) << line.Driver.LastError();
    double now = 0;
    ASSERT_TRUE(model.ReadDateTime(now)) << line.Driver.LastError();
    device::TArxRecord record;
    std::uint8_t found = 0;
    ASSERT_TRUE(model.ReadArchiveRecord(found, &record, now - 1.0)) << line.Driver.LastError();
    ASSERT_TRUE(model.SetManualMode(1, 1)) << line.Driver.LastError();
    ASSERT_TRUE(model.SetPumpSwitch(2, 1)) << line.Driver.LastError();
    ASSERT_TRUE(model.SetValveCommand(1, 1)) << line.Driver.LastError();
    EXPECT_EQ(line.Controller.Calls().size(), 6u);
    EXPECT_EQ(line.Controller.Field("manual.ValveCommand1"), 1);
}

TEST(AdvisedReplyDelayScan, FindsEachControllerAtItsSpeedOnASerialLineAndOnceBehindAGateway) {
    sim::Controller at9600(Advised(1, 9600));
    sim::Controller at19200(Advised(3, 19200));
    at9600.ShareLine(at19200);
    sim::PtyServer pty(at9600);
    driver::ModbusDriver driver;
    service::Session session(driver);
    session.Port().PortName = pty.SlavePath();
    service::TBusScan scan(session, 1, 3, {9600, 19200});
    while (scan.Step()) {
    }
    ASSERT_EQ(scan.Found().size(), 2u);
    EXPECT_EQ(scan.Found()[0].Address, 1);
    EXPECT_EQ(scan.Found()[0].Baud, 9600u);
    EXPECT_EQ(scan.Found()[0].SerialNumber, 1001);
    EXPECT_EQ(scan.Found()[1].Address, 3);
    EXPECT_EQ(scan.Found()[1].Baud, 19200u);
    EXPECT_TRUE(scan.Found()[1].IdentityRead);

    // A gateway is asked once, whatever speeds are given; it answers for an
    // address nobody has at once.
    sim::TcpServer gateway(at9600);
    session.Port().PortName = gateway.PortName();
    service::TBusScan viaGateway(session, 1, 3, {9600, 19200});
    EXPECT_EQ(viaGateway.Total(), 3);
    while (viaGateway.Step()) {
    }
    ASSERT_EQ(viaGateway.Found().size(), 1u);
    EXPECT_EQ(viaGateway.Found()[0].Address, 1);
    EXPECT_EQ(viaGateway.Found()[0].Baud, 0u);
}

} // namespace
} // namespace kt41::testing
