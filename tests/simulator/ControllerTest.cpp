// The simulated controller without a transport: requests as PDUs in, answers
// out. Registers are named by their addresses on docs/protocol.md's map.
#include "simulator/Controller.h"
#include "RequestPdus.h"

#include "modbus/Standard.h"

#include <gtest/gtest.h>

#include <thread>

namespace kt41::sim {
namespace {

using namespace testing;

using namespace std::chrono_literals;

std::int16_t Signed(std::uint16_t w) {
    return std::int16_t(w);
}

ControllerOptions At(std::uint8_t address, std::uint16_t serial) {
    ControllerOptions options;
    options.Address = address;
    options.SerialNumber = serial;
    options.ArchiveDays = 0;
    return options;
}

TEST(Controller, EachControllerOfALineAnswersItsOwnAddressOnly) {
    Controller one(At(1, 1001));
    Controller five(At(5, 1005));
    one.ShareLine(five);
    const Reply first = one.Handle(1, Read(0x0100, 4));
    ASSERT_TRUE(first.Send);
    EXPECT_EQ(Registers(first), (std::vector<std::uint16_t>{41, 1001, 0x0203, 0x1703}));
    // Unit 1 is the controller at address 1, and no other.
    const Reply second = one.Handle(5, Read(0x0100, 4));
    ASSERT_TRUE(second.Send);
    EXPECT_EQ(second.Unit, 5);
    EXPECT_EQ(Registers(second)[1], 1005);
    const Reply nobody = one.Handle(2, Read(0x0100, 4));
    EXPECT_FALSE(nobody.Send);
    EXPECT_TRUE(nobody.Absent);
    EXPECT_EQ(one.Calls().size(), 1u);
    EXPECT_EQ(five.Calls().size(), 1u);
    Controller alone(At(5, 1005));
    EXPECT_TRUE(alone.Handle(1, Read(0x0100, 4)).Absent) << "unit 1 belongs to address 1";

    // A broadcast write is carried out by all and answered by none; a
    // broadcast read means nothing, and one the access rules refuse is
    // dropped unanswered, changing nothing.
    const Reply broadcast = one.Handle(0, Write(0x0000, {7}));
    EXPECT_FALSE(broadcast.Send);
    EXPECT_EQ(one.Words(Block::General)[0], 7);
    EXPECT_EQ(five.Words(Block::General)[0], 7);
    EXPECT_FALSE(one.Handle(0, Write(0x0A05, {250, 250})).Send);
    EXPECT_EQ(one.Field("manual.AnalogOut1"), 40);
    EXPECT_EQ(five.Field("manual.AnalogOut1"), 40);
    one.ClearCalls();
    EXPECT_FALSE(one.Handle(0, Read(0x0100, 4)).Send);
    EXPECT_TRUE(one.Calls().empty());
}

TEST(Controller, RefusesWhatItCannotDoWithTheRightException) {
    Controller c;
    struct Row {
        const char* What;
        std::vector<std::uint8_t> Pdu;
        std::uint8_t Exception;
    };
    const Row rows[] = {
        {"unknown function", {0x2B, 0x0E, 0x01, 0x00}, modbus::kIllegalFunction},
        {"read of unmapped registers", Read(0x0F00, 1), modbus::kIllegalDataAddress},
        {"read running off a block", Read(0x0900, 6), modbus::kIllegalDataAddress},
        {"write to the identity", Write(0x0100, {1}), modbus::kIllegalDataAddress},
        {"write to live data", Write(0x0B00, {1}), modbus::kIllegalDataAddress},
        {"write to the valve words of the manual state", Write(0x0A08, {1}),
         modbus::kIllegalDataAddress},
        {"nothing to read", Read(0, 0), modbus::kIllegalDataValue},
        {"too much to read", Read(0, 126), modbus::kIllegalDataValue},
        {"an impossible date", Write(0x0C00, {2024, 2, 30, 0, 0, 0}), modbus::kIllegalDataValue},
        {"second 60", Write(0x0C00, {2024, 6, 30, 23, 59, 60}), modbus::kIllegalDataValue},
        // The manual state is refused what the controller cannot carry out.
        {"a mode bit of no contour", Write(0x0A00, {0x0010}), modbus::kIllegalDataValue},
        {"a pump code above 1", Write(0x0A01, {0, 2, 0, 0}), modbus::kIllegalDataValue},
        {"an output below 4 mA", Write(0x0A05, {39, 40}), modbus::kIllegalDataValue},
        {"an output above 20 mA", Write(0x0A06, {201}), modbus::kIllegalDataValue},
        // Function 23: its ranges first, then the values it writes.
        {"function 23 past a block's end and with month 13",
         ReadWrite(0x0D10, 20, 0x0D00, {2024, 13, 1, 0}), modbus::kIllegalDataAddress},
        {"function 23 with month 13", ReadWrite(0x0D10, 19, 0x0D00, {2024, 13, 1, 0}),
         modbus::kIllegalDataValue},
    };
    const std::vector<std::uint16_t> manual = c.Words(Block::Manual);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        const Reply reply = c.Handle(1, r.Pdu);
        ASSERT_EQ(reply.Pdu.size(), 2u);
        EXPECT_EQ(reply.Pdu[0], r.Pdu[0] | 0x80);
        EXPECT_EQ(reply.Pdu[1], r.Exception);
    }
    EXPECT_EQ(c.Words(Block::Manual), manual) << "a refused request changes nothing";
    EXPECT_EQ(c.Words(Block::ArchiveRequest), (std::vector<std::uint16_t>(4, 0)));
}

TEST(Controller, FaultsInItsOwnWordsAndValves) {
    Controller c;
    c.Handle(1, Write(0x0000, {0x1234, 0xABCD}));
    c.AddFault({FaultKind::SwappedBytes, RequestPattern::Read(0x0000, 2), 0, 0});
    EXPECT_EQ(Registers(c.Handle(1, Read(0x0000, 2))),
              (std::vector<std::uint16_t>{0x3412, 0xCDAB}));
    EXPECT_EQ(c.Words(Block::General)[0], 0x1234) << "only its answers are swapped";

    Fault lost{FaultKind::BitLost, RequestPattern::Write(0x0300, 120)};
    lost.Word = 69;
    lost.Bit = 5;
    c.AddFault(lost);
    std::vector<std::uint16_t> contour = c.Words(Block::Contour1);
    contour[69] = 0x0021;
    contour[70] = 0x0020;
    EXPECT_EQ(c.Handle(1, Write(0x0300, contour)).Pdu[0], 0x10);
    EXPECT_EQ(c.Words(Block::Contour1)[69], 0x0001);
    EXPECT_EQ(c.Words(Block::Contour1)[70], 0x0020);
    EXPECT_EQ(c.Handle(1, Write(0x0300, contour)).Pdu[0], 0x10);
    EXPECT_EQ(c.Words(Block::Contour1)[69], 0x0021) << "once";

    // A valve that runs on: its drive outlasts the hold time; the next
    // command is a sound one again.
    c.AddFault({FaultKind::ValveRunsOn, RequestPattern::Write(0x0A10, 10)});
    c.Handle(1, Write(0x0A00, {0b0011}));
    c.Handle(1, Write(0x0A10, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    c.Handle(1, Write(0x0A10, {1, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(Registers(c.Handle(1, Read(0x0A08, 2))), (std::vector<std::uint16_t>{1, 0}));
    c.Handle(1, Write(0x0A10, std::vector<std::uint16_t>(10, 0)));
    EXPECT_EQ(c.Field("manual.ValveCommand1"), 0);
}

TEST(Controller, FaultRulesPickRequestsByFunctionAndRegisters) {
    Controller c;
    c.AddFault({FaultKind::NoAnswer, ReadOf(Block::ContourTable), 1, 2});
    c.AddFault({FaultKind::Exception, {}, 5, 1, 6}); // the sixth request of any kind
    const auto table = Read(0x0200, 8);
    std::vector<bool> answered;
    for (int i = 0; i < 4; ++i) {
        answered.push_back(c.Handle(1, table).Send);
    }
    EXPECT_EQ(answered, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(c.CallCount(ReadOf(Block::ContourTable)), 4);
    EXPECT_TRUE(c.Handle(1, Read(0, 1)).Send);
    const Reply sixth = c.Handle(1, Read(0, 1));
    EXPECT_EQ(sixth.Pdu, (std::vector<std::uint8_t>{0x83, 0x06}));
    EXPECT_EQ(c.Calls()[1].Fault, FaultKind::NoAnswer);
    EXPECT_EQ(c.Calls()[5].Fault, FaultKind::Exception);

    // The connect's read of the identity's first words is not the read of
    // the whole block; function 23 is picked by either of its ranges.
    c.ClearFaults();
    c.ClearCalls();
    c.AddFault({FaultKind::NoAnswer, ReadOf(Block::Identity, 4), 0, 0});
    EXPECT_FALSE(c.Handle(1, Read(0x0100, 4)).Send);
    EXPECT_TRUE(c.Handle(1, Read(0x0100, 23)).Send);
    EXPECT_EQ(c.CallCount(RequestPattern{3, 0x0100, std::nullopt}), 2);
    const std::vector<std::uint8_t> archive{0x17, 0x0D, 0x10, 0x00, 0x13, 0x0D, 0x00, 0x00, 0x04,
                                            0x08, 0x07, 0xE8, 0x00, 0x01, 0x00, 0x1E, 0x00, 0x05};
    c.Handle(1, archive);
    EXPECT_EQ(c.CallCount(ArchiveExchange()), 1);
    EXPECT_EQ(c.CallCount(RequestPattern{std::nullopt, 0x0D00, 4}), 1);

    // A write that gets no answer or an exception never reached the memory;
    // one whose answer is damaged did.
    c.ClearFaults();
    c.AddFault({FaultKind::NoAnswer, RequestPattern::Write(3, 1), 0, 1});
    c.AddFault({FaultKind::BadCrc, RequestPattern::Write(3, 1), 1, 1});
    c.Handle(1, Write(3, {11}));
    EXPECT_EQ(c.Words(Block::General)[3], 0);
    const Reply damaged = c.Handle(1, Write(3, {12}));
    EXPECT_EQ(damaged.FrameFault, FaultKind::BadCrc);
    EXPECT_EQ(c.Words(Block::General)[3], 12);
}

TEST(Controller, FaultsOfTheFrameAreLeftToTheServerAndTheRequestIsCarriedOut) {
    for (FaultKind kind : AllFaultKinds()) {
        if (!FramedByServer(kind)) {
            continue;
        }
        SCOPED_TRACE(std::string(FaultKindName(kind)));
        Controller c;
        Fault fault{kind, RequestPattern::Write(3, 1)};
        fault.Gap = std::chrono::milliseconds(7);
        c.AddFault(fault);
        const Reply reply = c.Handle(1, Write(3, {21}));
        EXPECT_TRUE(reply.Send);
        EXPECT_EQ(reply.FrameFault, kind);
        EXPECT_EQ(reply.Pdu, (std::vector<std::uint8_t>{0x10, 0x00, 0x03, 0x00, 0x01}));
        EXPECT_EQ(reply.ByteGap.count(), kind == FaultKind::Drip ? 7 : 0);
        EXPECT_EQ(c.Words(Block::General)[3], 21);
    }
}

TEST(Controller, ArchiveCoversTheFinishedHoursOfTheLastWeeksWithAFewGaps) {
    Controller c;
    c.SetClock(DateTime{2024, 1, 31, 12, 30, 0});
    int found = 0;
    int missing = 0;
    // Walk back hour by hour through 30 days, up to the hour before the one
    // under way.
    for (int dayOfMonth = 31; dayOfMonth >= 2; --dayOfMonth) {
        for (int hour = 0; hour < 24; ++hour) {
            if (dayOfMonth == 31 && hour >= 12) {
                continue;
            }
            const auto record = c.ArchiveRecord(DateTime{2024, 1, dayOfMonth, hour, 0, 0});
            if (!record) {
                ++missing;
                continue;
            }
            ++found;
            EXPECT_EQ((*record)[0], (1 << 8) | 24);                // January, 24
            EXPECT_EQ((*record)[1], (hour << 8) | dayOfMonth);     // hour, day
            EXPECT_GT(Signed((*record)[3]), Signed((*record)[4])); // supply above return
        }
    }
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, 48);
    EXPECT_GT(found, 29 * 24 - 48);
    EXPECT_FALSE(c.ArchiveRecord(DateTime{2024, 1, 31, 12, 0, 0})); // under way
    EXPECT_FALSE(c.ArchiveRecord(DateTime{2023, 11, 1, 0, 0, 0}));  // too old
    c.SetArchiveRecord(DateTime{1999, 12, 31, 23, 0, 0}, ArchiveWords{});
    EXPECT_TRUE(c.ArchiveRecord(DateTime{1999, 12, 31, 23, 0, 0})) << "a test's own record";

    // The archive answers one function 23 transaction: hour in, record out.
    const std::vector<std::uint8_t> request{0x17, 0x0D, 0x10, 0x00, 0x13, 0x0D, 0x00, 0x00, 0x04,
                                            0x08, 0x07, 0xE8, 0x00, 0x01, 0x00, 0x1E, 0x00, 0x05};
    const Reply reply = c.Handle(1, request);
    ASSERT_EQ(reply.Pdu.size(), 2u + 38u);
    const auto words = Registers(reply);
    const auto expected = c.ArchiveRecord(DateTime{2024, 1, 30, 5, 0, 0});
    EXPECT_EQ(words[0], expected ? 1 : 0);
    if (expected) {
        EXPECT_EQ(std::vector<std::uint16_t>(words.begin() + 1, words.end()),
                  std::vector<std::uint16_t>(expected->begin(), expected->end()));
    }
}

TEST(Controller, LiveDataFollowsThePlantAndItsEvents) {
    Controller c;
    c.SetClock(DateTime{2024, 1, 17, 3, 0, 0}); // a Wednesday night
    const double outdoor = c.Field("current.T1") / 10.0;
    EXPECT_GT(outdoor, -25.0);
    EXPECT_LT(outdoor, 15.0);
    EXPECT_GT(c.Field("current.T2"), c.Field("current.T3")); // heating supply above return
    EXPECT_EQ(c.Field("current.SetPoint2"), 500);            // hot water lowered at night
    EXPECT_NEAR(c.Field("current.T4") / 10.0, 44.0, 2.0);    // and cooling: its pumps are off
    const auto events = [&](int word) { return c.Field("current.Events" + std::to_string(word)); };
    EXPECT_NE(events(2) & (1 << 12), 0); // set-back active in contour 1
    EXPECT_NE(events(2) & (1 << 13), 0); // and in contour 2
    EXPECT_NE(events(3) & (1 << 11), 0); // contour 2 pumps off by programme
    EXPECT_NE(events(3) & (1 << 15), 0); // contour 4 switched off
    EXPECT_NE(events(2) & (1 << 15), 0); // just restarted
    // The run hours shown are the counters of the device parameters.
    EXPECT_EQ(c.Field("current.PumpHours1"), 8760);
    c.SetField("device.PMP2_time_2", 123);
    EXPECT_EQ(c.Field("current.PumpHours4"), 123);

    c.SetClock(DateTime{2024, 1, 17, 12, 0, 0});
    EXPECT_NEAR(c.Field("current.T4") / 10.0, 60.0, 2.0);
    EXPECT_EQ(events(2) & (3 << 12), 0);
    EXPECT_EQ(events(3) & 1, 0);
    // Configuration changed: set by a configuration block written over the
    // line, not by the clock or the manual state.
    c.Handle(1, Write(0x0C00, {2024, 1, 17, 12, 0, 0}));
    c.Handle(1, Write(0x0A01, {1, 0, 0, 0}));
    EXPECT_EQ(events(3) & 1, 0);
    c.Handle(1, Write(0x0900, {18000, 29000, 0, 6000, 30000}));
    EXPECT_NE(events(3) & 1, 0);
}

TEST(Controller, ManualStateFollowsTheWrites) {
    Controller c;
    c.Handle(1, Write(0x0A00, {0b0101})); // contours 1 and 3
    c.Handle(1, Write(0x0A01, {1, 0, 0, 1}));
    c.Handle(1, Write(0x0A05, {120, 200}));
    c.Handle(1, Write(0x0A10, {1000, 1, 2, 2, 0, 0, 0, 0, 0, 0}));
    auto state = c.Words(Block::Manual);
    EXPECT_EQ(state, (std::vector<std::uint16_t>{5, 1, 0, 0, 1, 120, 200, 0, 1, 0, 2, 0}));
    EXPECT_EQ(c.Field("current.Events3") & 0x1E, (1 << 1) | (1 << 3)); // manual mode events
    // Contour 2 drives its valve by analog output 1: its position follows it.
    c.Handle(1, Write(0x0A00, {0b0111}));
    EXPECT_EQ(c.Field("current.P3"), 50); // (12.0 - 4) / 16 mA = 50 %

    // A command for one contour leaves the others driving; codes of 3 or more
    // leave a contour alone; a hold time of 0 stops the drives it names; the
    // stop (no command at all) ends every drive; leaving manual mode ends its
    // own.
    c.Handle(1, Write(0x0A10, {1000, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    c.Handle(1, Write(0x0A10, {1000, 0, 0, 3, 0, 0, 0, 0, 0, 0}));
    state = c.Words(Block::Manual);
    EXPECT_EQ(std::vector<std::uint16_t>(state.begin() + 8, state.end()),
              (std::vector<std::uint16_t>{1, 0, 1, 0}));
    c.Handle(1, Write(0x0A10, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.Field("manual.ValveCommand3"), 0);
    EXPECT_EQ(c.Field("manual.ValveCommand1"), 1);
    c.Handle(1, Write(0x0A00, {0b0110}));
    EXPECT_EQ(c.Field("manual.ValveCommand1"), 0);
    c.Handle(1, Write(0x0A00, {0b0111}));
    c.Handle(1, Write(0x0A10, {1000, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    c.Handle(1, Write(0x0A10, std::vector<std::uint16_t>(10, 0)));
    EXPECT_EQ(c.Field("manual.ValveCommand1"), 0);
}

TEST(Controller, ConverterCodesSettleAfterARest) {
    Controller c;
    const auto adc = Read(0x0B20, 2);
    const auto first = Registers(c.Handle(1, adc));
    std::this_thread::sleep_for(300ms);
    const auto later = Registers(c.Handle(1, adc));
    EXPECT_LT(first[0], later[0]);
    EXPECT_LT(first[1], later[1]);
    // Where they settle: about 198 codes per ohm of the Pt100 at T1, and 6000
    // codes at 4 mA plus 1500 per mA on the feed pressure input.
    const double target = 198.0 * 100.0 * (1.0 + 0.00385 * c.Field("current.T1") / 10.0);
    EXPECT_GT(later[0], 0.6 * target);
    EXPECT_LT(later[0], 1.01 * target);
    EXPECT_GE(target, 17500.0); // a healthy channel for the calibration
}

TEST(Controller, BlocksAreSeededAndInspectedByBlockRegisterOrField) {
    Controller c;
    std::vector<std::uint16_t> contour(21, 0);
    contour[17] = 99;
    c.SetWords(Block::Contour4, contour);
    EXPECT_EQ(c.Words(Block::Contour4), contour);
    EXPECT_EQ(c.Field("contour4.Cycle"), 99);
    EXPECT_THROW(c.SetWords(Block::Contour1, contour), std::invalid_argument); // 120 words
    c.SetField("contour1.Tout3", -17);
    EXPECT_EQ(c.Registers(0x0304, 1), (std::vector<std::uint16_t>{0xFFEF}));
    c.SetRegisters(0x0700 + 1, std::vector<std::uint16_t>{0x0013}); // T1: function 3, alarm 1
    EXPECT_EQ(c.Field("thermometers.Func1"), 3);
    EXPECT_EQ(c.Field("thermometers.Alarm1"), 1);
    c.SetField("contour2.Pump_Main", 1);
    EXPECT_EQ(c.Field("contour2.Pump_Main"), 1);
    EXPECT_EQ(c.Registers(0x0400 + 69, 1)[0] & 0x20, 0x20);
    c.SetRegisters(0x0100 + 1, std::vector<std::uint16_t>{4711}); // the read-only identity
    EXPECT_EQ(c.Field("identity.SerialNumber"), 4711);
    EXPECT_THROW(c.Field("contour3.Tout1"), std::invalid_argument); // a reduced block has none
    EXPECT_THROW(c.SetRegisters(0x00FF, std::vector<std::uint16_t>{1, 2}), std::invalid_argument);

    const std::vector<std::uint16_t> frozen(21, 3);
    c.SetWords(Block::Current, frozen);
    EXPECT_EQ(c.Words(Block::Current), frozen);
    c.ResumeLive(Block::Current);
    EXPECT_NE(c.Words(Block::Current), frozen);
    c.SetWords(Block::Clock, std::vector<std::uint16_t>{2030, 6, 1, 8, 0, 0});
    EXPECT_EQ(c.Clock().Year, 2030);

    ControllerOptions seeded;
    seeded.Plant = DemoPlant::PressureAndHotWater;
    seeded.Settings = {{"contour1.PK", 3}, {"device.MBS_speed", 1}};
    Controller other(seeded);
    EXPECT_EQ(other.Field("contours.ContourType1"), 1);
    EXPECT_EQ(other.Field("contour1.PK"), 3);
    EXPECT_EQ(other.Baud(), 19200u);
    seeded.Settings = {{"contour1.Colour", 1}};
    EXPECT_THROW(Controller{seeded}, std::invalid_argument);
}

TEST(Controller, ANewLineSpeedIsTakenOnceTheLineHasBeenQuiet) {
    ControllerOptions options;
    options.SpeedChangeQuiet = 150ms;
    Controller c(options);
    std::vector<std::uint16_t> device = c.Words(Block::Device);
    device[0] = 1; // MBS_speed: 19200
    ASSERT_EQ(c.Handle(1, Write(0x0800, device), 9600).Pdu[0], 0x10);
    EXPECT_EQ(c.Field("device.MBS_speed"), 1);
    EXPECT_EQ(c.PendingBaud(), 19200u);
    // Requests that keep coming keep the old speed, whatever their unit: a
    // configuration write finishes at the speed it began at.
    for (int k = 0; k < 4; ++k) {
        std::this_thread::sleep_for(60ms);
        c.Handle(9, Read(0x0900, 5), 9600);
    }
    EXPECT_TRUE(c.Handle(1, Read(0x0900, 5), 9600).Send);
    EXPECT_TRUE(c.Handle(1, Read(0x0100, 4), 19200).Absent) << "not understood at 19200 yet";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(c.Baud(), 19200u);
    EXPECT_FALSE(c.PendingBaud());
    EXPECT_TRUE(c.Handle(1, Read(0x0100, 4), 9600).Absent);
    const Reply reply = c.Handle(1, Read(0x0100, 4), 19200);
    EXPECT_TRUE(reply.Send);
    EXPECT_EQ(reply.Baud, 19200u);

    // A code other than 0 and 1 is kept but changes nothing, and calls a
    // pending change off as writing the speed in force again does.
    device[0] = 7;
    c.Handle(1, Write(0x0800, device), 19200);
    EXPECT_EQ(c.Field("device.MBS_speed"), 7);
    EXPECT_FALSE(c.PendingBaud());
    device[0] = 0;
    c.Handle(1, Write(0x0800, device), 19200);
    EXPECT_EQ(c.PendingBaud(), 9600u);
    device[0] = 7;
    c.Handle(1, Write(0x0800, device), 19200);
    EXPECT_FALSE(c.PendingBaud());
    device[0] = 0;
    c.Handle(1, Write(0x0800, device), 19200);
    device[0] = 1;
    c.Handle(1, Write(0x0800, device), 19200);
    EXPECT_FALSE(c.PendingBaud());

    // The answers of other controllers on the line are bytes it receives;
    // its own are not.
    ControllerOptions quiet = At(1, 1);
    quiet.SpeedChangeQuiet = 150ms;
    Controller one(quiet);
    Controller five(At(5, 5));
    one.ShareLine(five);
    device = one.Words(Block::Device);
    device[0] = 1;
    one.Handle(1, Write(0x0800, device), 9600);
    for (int k = 0; k < 4; ++k) {
        std::this_thread::sleep_for(60ms);
        one.HeardAnswerOf(5);
    }
    EXPECT_EQ(one.PendingBaud(), 19200u);
    one.HeardAnswerOf(1);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(one.Baud(), 19200u);
}

TEST(Controller, TheArchiveHasNoRecordsOfTheHoursTheClockJumpedOver) {
    Controller c;
    const auto setClock = [&](int hour, int minute) {
        ASSERT_EQ(
            c.Handle(1, Write(0x0C00, {2024, 1, 31, std::uint16_t(hour), std::uint16_t(minute), 0}))
                .Pdu[0],
            0x10);
    };
    const auto recorded = [&](int hour) {
        return c.ArchiveRecord(DateTime{2024, 1, 31, hour, 0, 0}).has_value();
    };
    setClock(12, 30);
    EXPECT_TRUE(recorded(11));
    setClock(15, 10); // forward: 12, 13 and 14 never end on this clock
    EXPECT_TRUE(recorded(11));
    EXPECT_FALSE(recorded(12));
    EXPECT_FALSE(recorded(14));
    setClock(13, 20); // back: 13 is under way, 14 to come, 12 stays without
    EXPECT_FALSE(recorded(12));
    EXPECT_FALSE(recorded(13));
    EXPECT_TRUE(recorded(11));
    setClock(16, 0); // 13..15 jumped over once more
    EXPECT_FALSE(recorded(13));
    EXPECT_FALSE(recorded(15));
}

TEST(Controller, AClockThatLostItsTimeRunsFrom2000AndSaysSoUntilItIsSet) {
    ControllerOptions options;
    options.ClockLost = true;
    Controller c(options);
    const DateTime clock = c.Clock();
    EXPECT_EQ(clock.Year, 2000);
    EXPECT_EQ(clock.Month, 1);
    EXPECT_EQ(clock.Day, 1);
    EXPECT_EQ(clock.Hour, 0);
    const auto clockError = [&] { return (c.Field("current.Events1") >> 12) & 1; };
    EXPECT_EQ(clockError(), 1);
    c.Handle(1, Write(0x0C00, {2024, 5, 6, 7, 8, 9}));
    EXPECT_EQ(clockError(), 0);
    EXPECT_EQ(Controller().Field("current.Events1") >> 12 & 1, 0);
}

TEST(Controller, AnswersAfterItsReplyDelayButNoLaterThanTheLineAllows) {
    EXPECT_EQ(Controller::LongestReplyDelay(9600), 260416us);
    EXPECT_EQ(Controller::LongestReplyDelay(19200), 255208us);
    ControllerOptions options;
    options.ReplyDelay = 200ms;
    EXPECT_EQ(Controller(options).Handle(1, Read(0x0100, 4)).ReplyDelay, 200ms);
    options.ReplyDelay = 1h;
    options.Settings = {{"device.MBS_speed", 1}};
    EXPECT_EQ(Controller(options).Handle(1, Read(0x0100, 4)).ReplyDelay, 255208us);

    // A pause inside the answer: it starts that much earlier.
    options.Settings = {};
    Controller paused(options);
    Fault pause{FaultKind::Pause, ReadOf(Block::Identity, 4)};
    pause.After = 5;
    paused.AddFault(pause);
    const Reply reply = paused.Handle(1, Read(0x0100, 4));
    EXPECT_EQ(reply.FrameFault, FaultKind::Pause);
    EXPECT_EQ(reply.PauseAfter, 5u);
    EXPECT_EQ(reply.Pause, Controller::LongestPause(9600));
    EXPECT_EQ(Controller::LongestPause(9600), 60416us);
    EXPECT_EQ(reply.ReplyDelay, 200000us);
    EXPECT_EQ(paused.Handle(1, Read(0x0100, 4)).ReplyDelay, 260416us) << "once";
}

} // namespace
} // namespace kt41::sim
