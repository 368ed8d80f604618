// A serial line at wire speed, as the pseudo-terminal of the simulator paces
// it, at both of the controller's speeds: what comes when no answer is due (a
// second copy of an answer, an answer too late for its request, noise) is
// never taken for the answer to the next request, nothing is sent into a line
// that keeps talking, and a scan after such an answer still finds every
// controller on the line.
#include "BlockTable.h"
#include "SimulatedLine.h"

#include "driver/LineTiming.h"
#include "modbus/Pdu.h"
#include "service/BusScan.h"
#include "service/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kt41::testing {
namespace {

using namespace std::chrono_literals;
using sim::FaultKind;

sim::ControllerOptions PacedAt(std::uint32_t baud, std::uint8_t address = 1) {
    sim::ControllerOptions options;
    options.Address = address;
    options.SerialNumber = std::uint16_t(1000 + address);
    options.WireTime = true;
    options.ArchiveDays = 0;
    options.Settings = {{"device.MBS_speed", baud == 19200 ? 1 : 0}};
    return options;
}

// How long after its request an answer to `registers` registers comes when it
// is `late`: just past the attempt's deadline, or past the deadline and the
// recovery after it, into the next exchange.
enum class Late { PastDeadline, PastRecovery };
std::chrono::milliseconds LateBy(std::uint32_t baud, std::uint16_t registers, Late late) {
    const driver::ExchangeTimeouts t = driver::RtuExchangeTimeouts(
        driver::LineTimeouts{}, baud, 5, modbus::pdu::ReadAnswerLength(registers));
    const auto past = late == Late::PastDeadline ? t.Limit : t.Limit + t.Recovery + 60ms;
    return std::chrono::ceil<std::chrono::milliseconds>(past);
}

sim::Fault FaultOf(FaultKind kind, const sim::RequestPattern& requests, int count) {
    sim::Fault fault;
    fault.Kind = kind;
    fault.Requests = requests;
    fault.Count = count;
    return fault;
}

// Longer than the 3.5 characters between two frames, as a front end takes to
// show a result before it asks again.
std::chrono::microseconds Pause(std::uint32_t baud) {
    return driver::WireTime(baud, 8);
}

class QuietLine : public ::testing::TestWithParam<std::uint32_t> {
protected:
    QuietLine() : line(Transport::Pty, PacedAt(GetParam())) {
        line.Port.BaudRate = GetParam();
        for (std::uint16_t k = 0; k < 12; ++k) {
            term.push_back(std::uint16_t(0x7100 + k));
            analog.push_back(std::uint16_t(0xA400 + k));
        }
        line.Controller.SetWords(sim::Block::Thermometers, term);
        line.Controller.SetWords(sim::Block::AnalogInputs, analog);
    }

    // The thermometer and the 4-20 mA settings are blocks of the same size,
    // read with the same function: nothing but the moment an answer comes
    // tells them apart. True when the thermometer read got its own block.
    bool ReadThermometers() {
        std::array<std::uint8_t, 24> t{};
        if (!line.Driver.Read_ParamInput_Term_KT41(1, t)) {
            return false;
        }
        EXPECT_EQ(HostWords(t), term);
        return true;
    }
    // The 4-20 mA block, read a few characters' time later (the program
    // does something between two exchanges): never the thermometers' answer,
    // and asked for once, not garbled by what was still on the line.
    void ExpectAnalogBlock() {
        std::this_thread::sleep_for(Pause(GetParam()));
        const auto reads = sim::ReadOf(sim::Block::AnalogInputs);
        const int before = line.Controller.CallCount(reads);
        std::array<std::uint8_t, 24> a{};
        ASSERT_TRUE(line.Driver.Read_ParamInput_Analog_KT41(1, a)) << line.Driver.LastError();
        EXPECT_EQ(HostWords(a), analog) << "the answer to another request was taken";
        EXPECT_EQ(line.Controller.CallCount(reads), before + 1) << "sent into a talking line";
    }

    SimulatedLine line;
    std::vector<std::uint16_t> term, analog;
};

TEST_P(QuietLine, WhatComesWhenNoAnswerIsDueIsNeverTakenForTheNextAnswer) {
    ASSERT_TRUE(line.Connect()) << line.Driver.LastError();
    const auto thermometers = sim::ReadOf(sim::Block::Thermometers);
    sim::Fault noise = FaultOf(FaultKind::Noise, thermometers, 1);
    noise.NoiseBytes = 40;
    // Both attempts answered late: the read fails, and its answers arrive
    // while the driver lets the line settle after it.
    sim::Fault late = FaultOf(FaultKind::LateReply, thermometers, 2);
    late.Delay = LateBy(GetParam(), 12, Late::PastDeadline);
    struct Case {
        const char* Name;
        sim::Fault Fault;
        bool ThermometersRead;
    };
    for (const Case& c : {
             Case{"a second copy of the answer", FaultOf(FaultKind::AnswerTwice, thermometers, 1),
                  true},
             Case{"noise after the answer", noise, true},
             Case{"answers later than their deadline", late, false},
         }) {
        SCOPED_TRACE(c.Name);
        line.Controller.ClearFaults();
        line.Controller.AddFault(c.Fault);
        EXPECT_EQ(ReadThermometers(), c.ThermometersRead) << line.Driver.LastError();
        ExpectAnalogBlock();
        EXPECT_TRUE(ReadThermometers()) << line.Driver.LastError();
    }
}

TEST_P(QuietLine, NothingIsSentIntoALineThatKeepsTalking) {
    ASSERT_TRUE(line.Connect()) << line.Driver.LastError();
    // Noise after the answer for longer than both attempts wait for the line
    // to fall quiet, each as long as the longest frame and the quiet time.
    const auto attemptWaits = driver::WireTime(GetParam(), 256 + driver::kFrameGapCharacters) +
                              driver::LineTimeouts{}.HostMargin;
    const auto noiseTime = 3 * attemptWaits;
    const double noiseCharacters =
        double(noiseTime.count()) / double(driver::WireTime(GetParam(), 1).count());
    sim::Fault noise = FaultOf(FaultKind::Noise, sim::ReadOf(sim::Block::Thermometers), 1);
    noise.NoiseBytes = std::size_t(noiseCharacters);
    line.Controller.AddFault(noise);
    ASSERT_TRUE(ReadThermometers()) << line.Driver.LastError();
    std::array<std::uint8_t, 24> a{};
    EXPECT_FALSE(line.Driver.Read_ParamInput_Analog_KT41(1, a));
    EXPECT_EQ(line.Driver.LastFault(), driver::ExchangeFault::LineBusy) << line.Driver.LastError();
    EXPECT_EQ(line.Controller.CallCount(sim::ReadOf(sim::Block::AnalogInputs)), 0);
    // Once the line is quiet again, it serves as before.
    std::this_thread::sleep_for(noiseTime);
    ExpectAnalogBlock();
}

// Five controllers on one line; the first one's identity answer comes twice,
// or comes too late for its request, while the scan goes on to the next
// address.
TEST_P(QuietLine, AScanAfterADoubledOrALateAnswerFindsEveryController) {
    const std::uint32_t baud = GetParam();
    const auto identity = sim::ReadOf(sim::Block::Identity, 23);
    // The late answer comes while the driver waits for its second attempt,
    // and the answer to that attempt right after it.
    sim::Fault late = FaultOf(FaultKind::LateReply, identity, 1);
    late.Delay = LateBy(baud, 23, Late::PastRecovery);
    struct Case {
        const char* Name;
        sim::Fault Fault;
    };
    for (const Case& c : {
             Case{"a second copy of the identity", FaultOf(FaultKind::AnswerTwice, identity, 1)},
             Case{"an identity answer too late for its attempt", late},
         }) {
        SCOPED_TRACE(c.Name);
        std::vector<std::unique_ptr<sim::Controller>> controllers;
        for (std::uint8_t address = 1; address <= 5; ++address) {
            controllers.push_back(std::make_unique<sim::Controller>(PacedAt(baud, address)));
            if (address > 1) {
                controllers.front()->ShareLine(*controllers.back());
            }
        }
        controllers.front()->AddFault(c.Fault);
        sim::PtyServer pty(*controllers.front());
        driver::ModbusDriver driver;
        service::Session session(driver);
        session.Port().PortName = pty.SlavePath();
        service::TBusScan scan(session, 1, 6, {baud});
        while (scan.Step()) {
            std::this_thread::sleep_for(Pause(baud));
        }
        ASSERT_EQ(scan.Found().size(), 5u);
        for (std::uint8_t address = 1; address <= 5; ++address) {
            const service::TScanFinding& found = scan.Found()[address - 1];
            EXPECT_EQ(found.Address, address);
            EXPECT_TRUE(found.IdentityRead) << int(address);
        }
        // Nothing was sent into an answer still on the line: the others
        // were asked once each.
        for (std::size_t k = 1; k < controllers.size(); ++k) {
            EXPECT_EQ(controllers[k]->CallCount(sim::ReadOf(sim::Block::Identity, 4)), 1) << k;
            EXPECT_EQ(controllers[k]->CallCount(identity), 1) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSpeeds, QuietLine, ::testing::Values(9600u, 19200u),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
} // namespace kt41::testing
