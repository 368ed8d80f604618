/*
 * Checks how TKT41 reads and writes its whole configuration through a FakeControllerDriver. The
 * fake logs each driver call by name in Calls, keeps the blocks written to it and answers reads
 * from them. It can be told to return false (FailAtCall) or throw SerialPortError (ThrowAtCall) at
 * a given call number. A RecordingSink collects the progress codes the model sends as pairs of
 * code and value; in these tests the value is 0 after success and 1 after failure. The tests pin
 * the exact call order, which blocks survive a failure at each call, the text naming what a
 * cut-short write reached, and how each contour write updates the shared contour table.
 */
#include "catalogue/ProgressTexts.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

using namespace kt41::device;
using kt41::catalogue::PartialWriteText;
using kt41::driver::SerialPortError;
using kt41::testing::FakeControllerDriver;
using kt41::testing::RecordingSink;
using Codes = std::vector<std::pair<int, std::uint32_t>>;

namespace {

// Thirteen calls. The contour table (Read_ConfConturs) is read again before each of the four
// contours, so a read cut short still holds the type and mode of every contour read so far.
const std::vector<std::string> kReadSequence = {
    "Read_ParamInput_Term_KT41",  "Read_ParamInput_Analog_KT41", "Read_ConfConturs_KT41",
    "Read_ParamContur_KT41(1)",   "Read_ConfConturs_KT41",       "Read_ParamContur_KT41(2)",
    "Read_ConfConturs_KT41",      "Read_ParamConturEx_KT41(3)",  "Read_ConfConturs_KT41",
    "Read_ParamConturEx_KT41(4)", "Read_DeviceInfo_KT41",        "Read_ParamDevice_KT41",
    "Read_CalibrTermDav_KT41",
};

// Sixteen calls. Each contour's parameters are written first, then the shared table is read and
// written back with that contour's type and mode, so four contours cost twelve calls. Device info
// is only read, never written.
const std::vector<std::string> kWriteSequence = {
    "Write_ParamInput_Term_KT41", "Write_ParamInput_Analog_KT41", "Write_ParamContur_KT41(1)",
    "Read_ConfConturs_KT41",      "Write_ConfConturs_KT41",       "Write_ParamContur_KT41(2)",
    "Read_ConfConturs_KT41",      "Write_ConfConturs_KT41",       "Write_ParamConturEx_KT41(3)",
    "Read_ConfConturs_KT41",      "Write_ConfConturs_KT41",       "Write_ParamConturEx_KT41(4)",
    "Read_ConfConturs_KT41",      "Write_ConfConturs_KT41",       "Write_ParamDevice_KT41",
    "Write_CalibrTermDav_KT41",
};

// A configuration in which every field holds a value that tells it apart.
void FillDistinctive(TKT41& m) {
    // The base is the contour number, so contours 1 and 2 differ in type (4 against 5), mode,
    // dT_low, Cycle and each Tout point; a read that swapped them would fail the comparison.
    auto fillFull = [](TParamContur& c, int base) {
        c.ContourType = std::uint8_t(base == 1 ? 4 : 5);
        c.ConturCtrlMode = std::uint8_t(base);
        c.dT_low = std::uint16_t(base + 2);
        c.RegulateMode = 1;
        for (int i = 0; i < 8; ++i) {
            // For base 1 the points run -29, -24, … 6, so negative values cross the link as well
            // as positive ones.
            c.Tout[i] = std::int16_t(-30 + 5 * i + base);
            c.Tin[i] = std::int16_t(90 - i);
            c.Tback[i] = std::int16_t(60 - i);
        }
        c.Qt_Points = 8;
        c.T_alarm_max = 120;
        c.T_alarm_min = -40;
        c.VLV_Max_Up = 95;
        c.VLV_Max_Down = 3;
        c.VLV_Condition = 2;
        c.BC_corr_ON = 1;
        c.dBC_High = -3;
        c.dBC_Low = 17;
        c.P_alarm_max = 250;
        c.P_alarm_min = 10;
        c.PK = 12;
        c.DK = 4;
        c.Cycle = std::uint16_t(100 + base);
        c.Week_ON_Tlow = 1;
        c.Week_ON_Pump = 1;
        for (int d = 0; d < 7; ++d) {
            // Each day gets different words in both calendars, so a day shifted by one slot would
            // show up.
            c.Calendar_Tlow.Day[d] = {std::uint16_t(d), 8, 17, 24};
            c.Calendar_Pump.Day[d] = {6, std::uint16_t(9 + d), 18, 23};
        }
        c.PumpGroup = {1, 1, 0, 1, 1, 0, 15, 20, 2, 120};
        c.Tnorm = 55;
        c.Tlow = 40;
        c.Tbc = 45;
        c.Tmin = 35;
        c.FeedMode = 3;
        c.FeedReset = 2;
        c.VLV_pause = 30;
        c.PMP_timeout = 12;
        c.DavHigh_Feed1 = 150;
        c.DavLow_Feed1 = 120;
        c.DavHigh_Feed2 = 160;
        c.DavLow_Feed2 = 130;
        c.RP_diff = 29;
        c.T_action = -15;
        c.RP_diff_max = 45;
    };
    fillFull(m.Contour1, 1);
    fillFull(m.Contour2, 2);
    // Gives contour 3 type 2 and contour 4 type 3, and VLV_pause 3 and 4, so the two reduced
    // contours differ as well.
    auto fillReduced = [](TParamConturEx& c, int base) {
        c.ContourType = std::uint8_t(base - 1);
        c.ConturCtrlMode = 1;
        c.PumpGroup = {1, 0, 1, 0, 0, 1, 5, 6, 1, 60};
        c.FeedMode = 2;
        c.FeedReset = 1;
        c.VLV_pause = std::uint16_t(base);
        c.PMP_timeout = 7;
        c.DavHigh_Feed1 = 201;
        c.DavLow_Feed1 = 101;
        c.DavHigh_Feed2 = 202;
        c.DavLow_Feed2 = 102;
        c.P_alarm_max = 300;
        c.P_alarm_min = 1;
        c.PK = 15;
        c.DK = 0;
        c.Cycle = 3600;
        c.RP_diff = 88;
        c.T_action = -50;
        c.RP_diff_max = 99;
    };
    fillReduced(m.Contour3, 3);
    fillReduced(m.Contour4, 4);
    for (int n = 0; n < 6; ++n) {
        // The first value cycles 0..3 and the second runs 1..6, so each of the six thermometer
        // inputs is unlike its neighbours.
        m.Input_T[n] = {std::uint8_t(n % 4), std::uint8_t(n + 1), std::uint8_t(n % 2)};
    }
    m.Input_P[0] = {1, 1, 1, 1, 250};
    m.Input_P[1] = {2, 6, 2, 0, 10000};
    m.Input_P[2] = {3, 7, 2, 2, 4000};
    m.Input_P[3] = {4, 0, 2, 0, 100};
    m.ParamDevice.MBS_speed = 1;
    m.ParamDevice.VLV_stroke1 = 180;
    m.ParamDevice.VLV_stroke2 = 181;
    m.ParamDevice.VLV_stroke3 = 182;
    m.ParamDevice.VLV_stroke4 = 183;
    m.ParamDevice.PMP1_time_1 = 1000;
    m.ParamDevice.PMP2_time_1 = 2000;
    m.ParamDevice.PMP1_time_2 = 3000;
    // 65000 is above the signed 16-bit range, so it comes back equal only if this field travels
    // unsigned.
    m.ParamDevice.PMP2_time_2 = 65000;
    m.ParamDevice.NO_M1 = 1;
    m.ParamDevice.NO_M4 = 1;
    m.ParamDevice.NO_M8 = 1;
    m.ParamDevice.NO_MP2 = 1;
    m.CalibrTemperatureAndPressure = {31000, 32000, 1, 33000, 34000};
}

} // namespace

// Every test starts with the model connected and the driver's call log empty, so Calls holds only
// the test's own operations; sink codes from connecting are not cleared.
class ConfigurationOperations : public ::testing::Test {
protected:
    FakeControllerDriver driver;
    RecordingSink sink;
    TKT41 model{driver};

    void SetUp() override {
        // No real port; the sink receives every progress code the model sends.
        model.AttachPort(nullptr, &sink);
        std::array<std::uint8_t, 2> version{};
        // Asks for address 5; the next test shows the fake answers as 17 and the model keeps 17.
        ASSERT_TRUE(model.ConnectDevice(5, version));
        driver.Calls.clear();
    }
};

TEST_F(ConfigurationOperations, ConnectStoresTheAnsweringAddressAndSendsNothing) {
    EXPECT_EQ(model.Address, 17);
    EXPECT_TRUE(sink.Codes.empty());
}

// 34 marks the start and 4 the end of a configuration read; the 0 in each pair means success.
// ID_Device is filled from the connected address.
TEST_F(ConfigurationOperations, ReadMakesThirteenCallsAndTwoNotifications) {
    ASSERT_TRUE(model.ReadConfiguration());
    EXPECT_EQ(driver.Calls, kReadSequence);
    EXPECT_EQ(sink.Codes, (Codes{{34, 0}, {4, 0}}));
    EXPECT_EQ(model.ParamDevice.ID_Device, model.Address);
}

// 35 and 5 are the write's start and end codes.
TEST_F(ConfigurationOperations, WriteMakesSixteenCallsAndTwoNotifications) {
    ASSERT_TRUE(model.WriteConfiguration());
    EXPECT_EQ(driver.Calls, kWriteSequence);
    EXPECT_EQ(sink.Codes, (Codes{{35, 0}, {5, 0}}));
}

TEST_F(ConfigurationOperations, WriteThenReadGivesTheSameConfiguration) {
    FillDistinctive(model);
    // Device info is never written, so the read can only return what is seeded here; words 0..3
    // become Model, SerialNumber, Version and Manufact_date below.
    kt41::modbus::PutWord(driver.DeviceInfo, 0, 41);
    kt41::modbus::PutWord(driver.DeviceInfo, 1, 1234);
    kt41::modbus::PutWord(driver.DeviceInfo, 2, 0x0203);
    kt41::modbus::PutWord(driver.DeviceInfo, 3, 0x160C);
    ASSERT_TRUE(model.WriteConfiguration());

    // Copies taken after the write; Reset then clears the model, so anything equal afterwards must
    // have come through the fake's stored blocks.
    TParamContur c1 = model.Contour1, c2 = model.Contour2;
    TParamConturEx c3 = model.Contour3, c4 = model.Contour4;
    auto inputsT = model.Input_T;
    auto inputsP = model.Input_P;
    TParamDevice device = model.ParamDevice;
    TCalibrTermDav calibration = model.CalibrTemperatureAndPressure;

    model.Reset();
    ASSERT_TRUE(model.ReadConfiguration());
    EXPECT_EQ(model.Contour1, c1);
    EXPECT_EQ(model.Contour2, c2);
    EXPECT_EQ(model.Contour3, c3);
    EXPECT_EQ(model.Contour4, c4);
    EXPECT_EQ(model.CalibrTemperatureAndPressure, calibration);
    // Thermometer alarms travel as one bit, so 2 ("not applicable") reads back as 0;
    // the fill above uses 0 and 1 only.
    EXPECT_EQ(model.Input_T, inputsT);
    // InputType does not travel: it is derived from the function after reading.
    for (auto& in : inputsP) {
        ApplyAnalogDerivationRule(in);
    }
    EXPECT_EQ(model.Input_P, inputsP);
    // These five fields do not come from the written block: ID_Device from the address, the other
    // four from the device-info words seeded above.
    device.ID_Device = model.Address;
    device.Model = 41;
    device.SerialNumber = 1234;
    device.Version = 0x0203;
    device.Manufact_date = 0x160C;
    EXPECT_EQ(model.ParamDevice, device);
}

TEST_F(ConfigurationOperations, AFailedReadStopsAtTheFailingCall) {
    // What must hold after a failure at each call: the blocks read before it,
    // zeros after it.
    kt41::modbus::PutWord(driver.ContourTable, 0, 4);
    // Table words 0..3 hold the types and 4..7 the modes of contours 1..4, so these set contour 1
    // to type 4, contour 3 to type 3 and contour 4 to mode 2.
    kt41::modbus::PutWord(driver.ContourTable, 2, 3);
    kt41::modbus::PutWord(driver.ContourTable, 7, 2);
    kt41::modbus::PutWord(driver.Contours[0], 74, 55);   // Tnorm of contour 1
    kt41::modbus::PutWord(driver.ContoursEx[1], 17, 99); // Cycle of contour 4
    kt41::modbus::PutWord(driver.InputsTerm, 0, 1);
    kt41::modbus::PutWord(driver.InputsAnalog, 8, 250);
    kt41::modbus::PutWord(driver.DeviceInfo, 1, 42);
    kt41::modbus::PutWord(driver.Calibration, 0, 777);

    // failAt counts calls in kReadSequence. Example: failAt 4 fails Read_ParamContur_KT41(1), so
    // the inputs and contour 1's type (call 3) are kept but its Tnorm stays 0; the failing call's
    // data is never kept.
    for (int failAt = 1; failAt <= 13; ++failAt) {
        SCOPED_TRACE(failAt);
        driver.Calls.clear();
        sink.Codes.clear();
        driver.FailAtCall = failAt;
        model.Contour1.Tnorm = 11; // must be cleared by the reset at the start
        EXPECT_FALSE(model.ReadConfiguration());
        // The read stops at the failing call and tries nothing after it.
        EXPECT_EQ(int(driver.Calls.size()), failAt);
        // Even a failed read sends its end code, with 1 in place of 0.
        EXPECT_EQ(sink.Codes, (Codes{{34, 0}, {4, 1}}));
        EXPECT_EQ(model.Input_T[0].Contour, failAt > 1 ? 1 : 0);
        EXPECT_EQ(model.Input_P[0].MaxVal, failAt > 2 ? 250 : 0);
        EXPECT_EQ(model.Contour1.ContourType, failAt > 3 ? 4 : 0);
        EXPECT_EQ(model.Contour1.Tnorm, failAt > 4 ? 55 : 0);
        EXPECT_EQ(model.Contour3.ContourType, failAt > 7 ? 3 : 0);
        EXPECT_EQ(model.Contour4.ConturCtrlMode, failAt > 9 ? 2 : 0);
        EXPECT_EQ(model.Contour4.Cycle, failAt > 10 ? 99 : 0);
        EXPECT_EQ(model.ParamDevice.SerialNumber, failAt > 11 ? 42 : 0);
        // Calibration is call 13, and every pass fails at or before it, so K_TERM_1 is always
        // cleared.
        EXPECT_EQ(model.CalibrTemperatureAndPressure.K_TERM_1, 0);
    }
}

TEST_F(ConfigurationOperations, AFailedWriteStopsAtTheFailingCall) {
    for (int failAt = 1; failAt <= 16; ++failAt) {
        SCOPED_TRACE(failAt);
        driver.Calls.clear();
        sink.Codes.clear();
        driver.FailAtCall = failAt;
        EXPECT_FALSE(model.WriteConfiguration());
        // The write also stops at the first refused call, whichever of the sixteen it is.
        EXPECT_EQ(int(driver.Calls.size()), failAt);
        EXPECT_EQ(sink.Codes, (Codes{{35, 0}, {5, 1}}));
    }
}

// A write that stops at a call, by a false result or a port error, names the
// blocks that reached the controller before it; a block of which only the
// first calls got through is written in part.
TEST_F(ConfigurationOperations, AWriteCutShortNamesTheBlocksWritten) {
    // Each expected text is a list of blocks plus this ending; a block counts as whole only once
    // its last call got through.
    const std::string tail = ". Прибор содержит смесь прежней и новой настройки.";
    const std::string c1 = "Записаны только: входы, контур 1";
    const std::string c3 = c1 + ", контур 2, контур 3";
    // Entry k is for a stop at call k. A contour stays partial through its table read and table
    // write (calls 4 and 5 for contour 1) and is whole only when the next block's first call is
    // reached.
    const std::vector<std::string> expected = {
        "", // the first call: nothing was written
        "Записаны только: входы (частично)" + tail,
        "Записаны только: входы" + tail,
        "Записаны только: входы, контур 1 (частично)" + tail,
        "Записаны только: входы, контур 1 (частично)" + tail,
        c1 + tail,
        c1 + ", контур 2 (частично)" + tail,
        c1 + ", контур 2 (частично)" + tail,
        c1 + ", контур 2" + tail,
        c1 + ", контур 2, контур 3 (частично)" + tail,
        c1 + ", контур 2, контур 3 (частично)" + tail,
        c3 + tail,
        c3 + ", контур 4 (частично)" + tail,
        c3 + ", контур 4 (частично)" + tail,
        c3 + ", контур 4" + tail,
        c3 + ", контур 4, параметры прибора" + tail,
    };
    ASSERT_EQ(expected.size(), kWriteSequence.size());
    // A thrown SerialPortError must leave the same record as a false result, so LastConfigWrite is
    // updated before the exception leaves the write.
    for (const bool portError : {false, true}) {
        for (int at = 1; at <= int(expected.size()); ++at) {
            SCOPED_TRACE((portError ? "port error at call " : "failure at call ") +
                         std::to_string(at) + " " + kWriteSequence[at - 1]);
            driver.Calls.clear();
            // Only one failure kind is active in each pass; 0 switches the other off.
            driver.FailAtCall = portError ? 0 : at;
            driver.ThrowAtCall = portError ? at : 0;
            if (portError) {
                EXPECT_THROW(model.WriteConfiguration(), SerialPortError);
            } else {
                EXPECT_FALSE(model.WriteConfiguration());
            }
            EXPECT_EQ(PartialWriteText(model.LastConfigWrite()), expected[at - 1]);
        }
    }
    // A complete write has nothing to add, and forgets the one before.
    driver.FailAtCall = driver.ThrowAtCall = 0;
    // Succeeds only because both failure triggers were reset just above.
    ASSERT_TRUE(model.WriteConfiguration());
    EXPECT_TRUE(model.LastConfigWrite().Finished());
    EXPECT_EQ(PartialWriteText(model.LastConfigWrite()), "");
}

// Besides setting its own type and mode words, a contour write turns the out-of-range entries of
// other contours to 0 (type 9 in word 0, mode 7 in word 6) and keeps their valid ones.
TEST_F(ConfigurationOperations, ContourWriteRewritesOnlyItsOwnTableWords) {
    // Contour 1 holds an impossible type 9, contour 3 a mode of 7.
    const std::array<std::uint16_t, 8> table{9, 1, 2, 3, 1, 0, 7, 2};
    for (int k = 0; k < 8; ++k) {
        kt41::modbus::PutWord(driver.ContourTable, k, table[k]);
    }
    model.Contour2.ContourType = 5;
    model.Contour2.ConturCtrlMode = 2;
    ASSERT_TRUE(model.WriteContour(2, model.Contour2));
    std::array<std::uint16_t, 8> written{};
    for (int k = 0; k < 8; ++k) {
        written[k] = kt41::modbus::WordAt(driver.ContourTable, k);
    }
    // Contour 2's type 5 lands in word 1 and its mode 2 in word 5; words 0 and 6 are zeroed.
    EXPECT_EQ(written, (std::array<std::uint16_t, 8>{0, 5, 2, 3, 1, 2, 0, 2}));

    model.Contour4.ContourType = 1;
    model.Contour4.ConturCtrlMode = 1;
    // The reduced-contour write uses the same table, at word 3 for type and word 7 for mode, and
    // leaves contour 2's word 1 as written above.
    ASSERT_TRUE(model.WriteContourEx(4, model.Contour4));
    EXPECT_EQ(kt41::modbus::WordAt(driver.ContourTable, 3), 1);
    EXPECT_EQ(kt41::modbus::WordAt(driver.ContourTable, 7), 1);
    EXPECT_EQ(kt41::modbus::WordAt(driver.ContourTable, 1), 5);
}

// Failing the table update makes the contour write return false even though its parameter block
// was already sent.
TEST_F(ConfigurationOperations, AFailedTableUpdateFailsTheContourWrite) {
    driver.FailAtCall = 3; // Write_ParamContur, Read_ConfConturs, Write_ConfConturs
    EXPECT_FALSE(model.WriteContour(1, model.Contour1));
    driver.Calls.clear();
    driver.FailAtCall = 2;
    EXPECT_FALSE(model.WriteContourEx(3, model.Contour3));
    // Call 2 is the table read, so a failure there means the table write is never tried.
    EXPECT_EQ(driver.Calls.size(), 2u);
}

// An exception leaves before the end code; only the start code reaches the sink.
TEST_F(ConfigurationOperations, SerialPortErrorLeavesWithoutTheEndCode) {
    driver.ThrowAtCall = 5;
    EXPECT_THROW(model.ReadConfiguration(), SerialPortError);
    EXPECT_EQ(sink.Codes, (Codes{{34, 0}}));
    sink.Codes.clear();
    driver.Calls.clear();
    // Call 16 is the last one, Write_CalibrTermDav_KT41.
    driver.ThrowAtCall = 16;
    EXPECT_THROW(model.WriteConfiguration(), SerialPortError);
    EXPECT_EQ(sink.Codes, (Codes{{35, 0}}));
}

// With a null sink the operations still run in full and send no codes.
TEST(ConfigurationWithoutSink, BehavesTheSameAndSendsNothing) {
    FakeControllerDriver driver;
    TKT41 model(driver);
    model.AttachPort(nullptr, nullptr);
    FillDistinctive(model);
    EXPECT_TRUE(model.WriteConfiguration());
    EXPECT_TRUE(model.ReadConfiguration());
    // 16 write calls plus 13 read calls.
    EXPECT_EQ(driver.Calls.size(), 29u);
    EXPECT_EQ(model.Contour1.Tnorm, 55);
}
