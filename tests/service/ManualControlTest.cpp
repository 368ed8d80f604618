// The manual page's rules (service::ManualControl) and the register panel over
// the Modbus driver and a simulated controller: what each tick puts on the
// wire, counted at the controller.
#include "service/ManualControl.h"
#include "catalogue/ConnectionTexts.h"
#include "device/TKT41.h"
#include "driver/SimulatedLine.h"
#include "service/ManualHold.h"
#include "service/RegisterPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt41::testing {
namespace {

using service::ManualControl;
namespace valve = service::valve;
using Words = std::vector<std::uint16_t>;

// Every write of the valve drive block is counted through this pattern, so a tick's Valve count
// covers all contours, not only the one under test.
const sim::RequestPattern kValveWrite = sim::WriteOf(sim::Block::ValveCommand);
// The two-word write that Tick counts as Outputs; the slider tests expect it at most once per
// tick.
const sim::RequestPattern kOutputWrite = sim::RequestPattern::Write(0x0A05, 2);

class ManualControlTest : public ::testing::Test {
protected:
    // Connecting at address 1 fills the model before any test runs; the calls are cleared
    // afterwards so that the connect's exchanges never show up in a test's counts.
    ManualControlTest() {
        model.AttachPort(&line.Port, nullptr);
        std::array<std::uint8_t, 2> version{};
        EXPECT_TRUE(model.ConnectDevice(1, version));
        line.Controller.ClearCalls();
    }

    // The valve drive block of a command for one contour.
    static Words DriveBlock(int contour, std::uint16_t command) {
        // For contour 3 with command 0 the block is {1000, 0, 0, 0, 0, 0, 0, 0, 0, 0}: word 0 is
        // always 1000, and the command goes into the word whose index is the contour number.
        Words w(10, 0);
        w[0] = 1000;
        w[std::size_t(contour)] = command;
        return w;
    }

    // One tick; what it wrote of the valve drive blocks and output blocks.
    struct TickWrites {
        int Valve = 0;
        int Outputs = 0;
    };
    TickWrites Tick(int output1 = 40, int output2 = 40) {
        // Clearing first makes each returned count describe this one tick alone.
        line.Controller.ClearCalls();
        control.Tick(output1, output2);
        return {line.Controller.CallCount(kValveWrite), line.Controller.CallCount(kOutputWrite)};
    }
    Words LastDriveBlock() const { return line.Controller.Words(sim::Block::ValveCommand); }

    // Members are initialised in declaration order. The line must exist before model takes its
    // driver, and model must exist before control binds to it.
    SimulatedLine line{Transport::Pty};
    device::TKT41 model{line.Driver};
    ManualControl control{model};
};

TEST_F(ManualControlTest, AnOpenOrCloseRepeatsEveryTickAndAStopGoesOnce) {
    ASSERT_TRUE(control.ChangeManualMode(1, true));
    EXPECT_FALSE(control.ValvePending(1));
    // Manual mode alone does not start a drive. A drive request is needed before a tick writes
    // anything.
    EXPECT_EQ(Tick().Valve, 0); // nothing chosen yet

    struct Step {
        std::uint8_t Request; // chosen before the ticks
        int Ticks;
        int WritesPerTick;
        Words Block; // the last drive block on the wire
    };
    // Open sends command 1 and close sends command 2, and both repeat on every tick. Stop sends
    // command 0 on one tick only, and afterwards nothing is pending.
    const Step steps[] = {
        {valve::Open, 3, 1, DriveBlock(1, 1)},
        {valve::Close, 2, 1, DriveBlock(1, 2)},
        {valve::Stop, 1, 1, DriveBlock(1, 0)},
    };
    for (const Step& step : steps) {
        control.RequestDrive(1, step.Request);
        for (int tick = 0; tick < step.Ticks; ++tick) {
            EXPECT_EQ(Tick().Valve, step.WritesPerTick) << int(step.Request) << " tick " << tick;
            EXPECT_EQ(LastDriveBlock(), step.Block);
        }
    }
    EXPECT_EQ(Tick().Valve, 0); // after the stop, nothing
    EXPECT_FALSE(control.ValvePending(1));
}

TEST_F(ManualControlTest, LeavingManualModeRequestsOneStop) {
    ASSERT_TRUE(control.ChangeManualMode(3, true));
    control.RequestDrive(3, valve::Open);
    EXPECT_EQ(Tick().Valve, 1);
    // Leaving manual mode turns a pending open into a single stop request. The controller's Manual
    // word 0 reads 0 afterwards.
    EXPECT_FALSE(control.ChangeManualMode(3, false));
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual)[0], 0u);
    EXPECT_EQ(control.ValveRequest(3), valve::Stop);
    EXPECT_EQ(Tick().Valve, 1);
    EXPECT_EQ(LastDriveBlock(), DriveBlock(3, 0));
    EXPECT_EQ(Tick().Valve, 0);

    // A refused switch into manual mode leaves the contour automatic, with a
    // stop request.
    line.Controller.AddFault(
        {sim::FaultKind::Exception, sim::RequestPattern::Write(0x0A00, 1), 0, 1});
    // The one-word write is answered with an exception, so the contour is not switched. The valve
    // is still left with a pending request.
    EXPECT_FALSE(control.ChangeManualMode(2, true));
    EXPECT_FALSE(control.ManualMode(2));
    EXPECT_TRUE(control.ValvePending(2));
}

TEST_F(ManualControlTest, AFailedOpenIsSentAgainButAFailedStopIsNot) {
    ASSERT_TRUE(control.ChangeManualMode(1, true));
    // The fault refuses the next valve write only. The open stays pending and goes out again on
    // the following tick.
    line.Controller.AddFault({sim::FaultKind::Exception, kValveWrite, 0, 1});
    control.RequestDrive(1, valve::Open);
    EXPECT_EQ(Tick().Valve, 1); // refused
    EXPECT_EQ(Tick().Valve, 1); // sent again
    EXPECT_EQ(LastDriveBlock(), DriveBlock(1, 1));

    line.Controller.AddFault({sim::FaultKind::Exception, kValveWrite, 0, 1});
    control.RequestDrive(1, valve::Stop);
    // A refused stop is dropped rather than retried, so the next tick writes nothing.
    EXPECT_EQ(Tick().Valve, 1); // refused, and done with
    EXPECT_EQ(Tick().Valve, 0);
}

TEST_F(ManualControlTest, SliderMovesWithinATickAreOneWrite) {
    ASSERT_TRUE(model.ReadManualState()); // outputs 40 and 40
    for (int k = 0; k < 5; ++k) {
        // Five moves between two ticks only mark output 1 as moved. They reach the wire as a
        // single write.
        control.AnalogOutMoved(1);
    }
    EXPECT_EQ(Tick(125, 40).Outputs, 1);
    // Manual word 5 holds output 1 and word 6 holds output 2. Both outputs go in the one two-word
    // write.
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual)[5], 125u);
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual)[6], 40u);
    EXPECT_EQ(Tick(125, 40).Outputs, 0); // not moved since

    // Moved back to what the model holds: nothing to write.
    control.AnalogOutMoved(1);
    EXPECT_EQ(Tick(125, 40).Outputs, 0);
    EXPECT_FALSE(control.AnalogOutDirty());
}

// A controller that never set its outputs reports 0 in both; the slider of
// an untouched output sits at 40, which must not reach the controller.
TEST_F(ManualControlTest, AnUntouchedOutputIsWrittenAsTheControllerReportedIt) {
    line.Controller.SetField("manual.AnalogOut1", 0);
    line.Controller.SetField("manual.AnalogOut2", 0);
    ASSERT_TRUE(control.ReadState());
    // The model takes its values from the controller, not from the sliders. Output 2 is 0 here
    // even though its slider stands at 40.
    ASSERT_EQ(model.GetAnalogOutput(2), 0);

    control.AnalogOutMoved(1);
    // Only output 1 is marked as moved, so the write pairs slider 1's 104 with output 2's reported
    // 0.
    EXPECT_EQ(Tick(104, 40).Outputs, 1);
    EXPECT_EQ(line.Controller.Field("manual.AnalogOut1"), 104);
    EXPECT_EQ(line.Controller.Field("manual.AnalogOut2"), 0) << "output 2 untouched";

    // Now output 2 is moved too: its slider's position goes.
    control.AnalogOutMoved(2);
    EXPECT_EQ(Tick(104, 55).Outputs, 1);
    EXPECT_EQ(line.Controller.Field("manual.AnalogOut1"), 104);
    EXPECT_EQ(line.Controller.Field("manual.AnalogOut2"), 55);
}

TEST_F(ManualControlTest, ARefusedPumpSwitchStaysOff) {
    line.Controller.AddFault(
        {sim::FaultKind::Exception, sim::RequestPattern::Write(0x0A01, 4), 0, 1});
    // The fault refuses one pump write. Manual word 3 then stays 0, which matches pump 3's index,
    // and the next identical call succeeds.
    EXPECT_FALSE(control.ChangePumpSwitch(3, true));
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual)[3], 0u);
    EXPECT_TRUE(control.ChangePumpSwitch(3, true));
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual)[3], 1u);
}

TEST_F(ManualControlTest, ReturningToAutomaticUndoesWhatIsHeldByHandAndTellsWhatStays) {
    ASSERT_TRUE(control.ReadState());
    // On a fresh controller nothing is held by hand, so the hold is empty.
    EXPECT_TRUE(service::ManualHoldOf(model).Empty()) << "a controller after power-up";
    control.ChangeManualMode(1, true);
    control.ChangeManualMode(3, true);
    control.ChangePumpSwitch(1, true);
    control.ChangePumpSwitch(4, true);
    control.AnalogOutMoved(2);
    control.RequestDrive(1, valve::Open);
    Tick(40, 120);
    const service::ManualHold hold = service::ManualHoldOf(model);
    // The four groups follow the order of the calls above: contours 1 and 3 in manual mode,
    // contour 1's valve, pumps 1 and 4, and output 2.
    EXPECT_EQ(hold, (service::ManualHold{{1, 3}, {1}, {1, 4}, {2}}));

    // The first pump write is refused: pump 1 stays on, the rest goes back.
    line.Controller.AddFault(
        {sim::FaultKind::Exception, sim::RequestPattern::Write(0x0A01, 4), 0, 1});
    line.Controller.ClearCalls();
    const service::ManualHold left = service::ReturnToAutomatic(model, hold);
    // Only the refused pump is left held. Contours go back to automatic, the valve is stopped and
    // output 2 returns to 40.
    EXPECT_EQ(left, (service::ManualHold{{}, {}, {1}, {}}));
    EXPECT_EQ(service::ManualHoldOf(model), left);
    EXPECT_EQ(line.Controller.Words(sim::Block::Manual),
              (Words{0, 1, 0, 0, 0, 40, 40, 0, 0, 0, 0, 0}));
    // The return sends exactly one valve write: contour 1's stop.
    EXPECT_EQ(line.Controller.CallCount(kValveWrite), 1);
    EXPECT_EQ(LastDriveBlock(), DriveBlock(1, 0)) << "the stop block";
}

TEST(ManualControlRules, PumpsBelongToContoursOneAndTwo) {
    // Pumps 1 and 2 map to contour 1, and pumps 3 and 4 map to contour 2. Any other number, such
    // as 5, gives 0.
    EXPECT_EQ(ManualControl::ContourOfPump(1), 1);
    EXPECT_EQ(ManualControl::ContourOfPump(2), 1);
    EXPECT_EQ(ManualControl::ContourOfPump(3), 2);
    EXPECT_EQ(ManualControl::ContourOfPump(4), 2);
    EXPECT_EQ(ManualControl::ContourOfPump(5), 0);
    // Two false flags mean stop. A true first flag means close and a true second flag means open.
    EXPECT_EQ(ManualControl::DriveCommand(false, false), valve::Stop);
    EXPECT_EQ(ManualControl::DriveCommand(false, true), valve::Open);
    EXPECT_EQ(ManualControl::DriveCommand(true, false), valve::Close);
}

TEST(ManualControlRules, TheLineAboutContoursLeftInManualMode) {
    struct Case {
        std::array<std::uint8_t, 4> Modes;
        std::string Text;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, ""},
        {{0, 1, 0, 0}, "Контур 2 остается в ручном режиме."},
        {{1, 0, 1, 1}, "Контуры 1, 3, 4 остаются в ручном режиме."},
    };
    // The text is built only from the model's mode array. The line is there because a model cannot
    // be constructed without a driver.
    SimulatedLine unused{Transport::Pty};
    device::TKT41 model{unused.Driver};
    for (const Case& c : cases) {
        // A single contour takes the singular wording. Several contours are listed with commas in
        // ascending order, and none gives an empty string.
        model.Manual.ManualMode = c.Modes;
        EXPECT_EQ(catalogue::ManualModeLeftText(model), c.Text);
    }
}

// --- the register panel ---------------------------------------------------------------

TEST_F(ManualControlTest, TheRegisterPanelLogsWhatItReadAndWrote) {
    service::RegisterPanel panel{line.Driver};

    Words general(256, 0);
    general[10] = 0x0AFF;
    general[11] = 0x1234;
    line.Controller.SetWords(sim::Block::General, general);
    // Each word is dumped high byte first. So 0x0AFF and 0x1234 become " 0A FF 12 34".
    auto read = panel.Read(10, 2);
    EXPECT_TRUE(read.Ok);
    EXPECT_EQ(read.Lines,
              (std::vector<std::string>{"С 10 адреса прочитано 2 регистров.", " 0A FF 12 34"}));

    // A count of 1 writes the value 1.
    auto write = panel.Write(40, 1);
    EXPECT_TRUE(write.Ok);
    EXPECT_EQ(write.Lines,
              (std::vector<std::string>{" 00 01", "1 регистров с адреса 40 записано."}));
    EXPECT_EQ(line.Controller.Words(sim::Block::General)[40], 1u);

    // Registers the controller does not have: refused by it.
    line.Controller.ClearCalls();
    // 0x0150 appears in decimal as 336. The failed read still dumps two bytes, " 00 01".
    read = panel.Read(0x0150, 1);
    EXPECT_FALSE(read.Ok);
    EXPECT_EQ(read.Lines,
              (std::vector<std::string>{"С 336 адреса 1 регистров НЕ прочитано.", " 00 01"}));
    write = panel.Write(0x0150, 2);
    EXPECT_EQ(write.Lines.back(), "2 регистров с адреса 336 НЕ записано!");
    // A read and a write to missing registers each reach the controller and are refused there.
    // That makes two calls, unlike the oversized counts in the next test, which send nothing.
    EXPECT_EQ(line.Controller.Calls().size(), 2u);
}

TEST_F(ManualControlTest, ACountBeyondTheBufferIsRefusedWithoutAnExchange) {
    service::RegisterPanel panel{line.Driver};
    struct Case {
        int Count;
        std::string Shown;  // as an unsigned 16-bit number
        std::size_t Dumped; // bytes in the dump line
    };
    const Case cases[] = {
        {0, "0", 0},
        {31, "31", service::RegisterPanel::kBufferBytes},
        {-1, "65535", service::RegisterPanel::kBufferBytes},
        {70000, "4464", service::RegisterPanel::kBufferBytes},
    };
    for (const Case& c : cases) {
        line.Controller.ClearCalls();
        const auto read = panel.Read(10, c.Count);
        EXPECT_FALSE(read.Ok) << c.Count;
        EXPECT_EQ(read.Lines[0], "С 10 адреса " + c.Shown + " регистров НЕ прочитано.");
        // Each dumped byte takes three characters, a space and two hex digits, so the line length
        // is three times the byte count.
        EXPECT_EQ(read.Lines[1].size(), 3 * c.Dumped) << c.Count;
        const auto write = panel.Write(10, c.Count);
        EXPECT_FALSE(write.Ok) << c.Count;
        EXPECT_EQ(write.Lines[0].size(), 3 * c.Dumped) << c.Count;
        EXPECT_EQ(write.Lines[1], c.Shown + " регистров с адреса 10 НЕ записано!");
        // A refusal happens before any exchange, so the controller records no calls.
        EXPECT_TRUE(line.Controller.Calls().empty()) << c.Count;
    }
    // The largest count that fits is read whole.
    EXPECT_TRUE(panel.Read(0, service::RegisterPanel::kMaxCount).Ok);
}

} // namespace
} // namespace kt41::testing
