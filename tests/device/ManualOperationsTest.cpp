/*
 * Checks the TKT41 operations of manual control and live reading against a FakeControllerDriver:
 * decoding the manual-state block, setters that write one change through to the controller, valve
 * commands, current-data and ADC reads, and archive records. The fake keeps the last manual-state
 * block written (ManualState) and the last valve status sent (LastManualStatus), and fails or
 * throws at a chosen call. Each manual operation sends its own start and end codes to the
 * RecordingSink, the end carrying 1 on failure, followed by code 31; valve commands carry the
 * contour number in the high 16 bits of the value.
 */
#include "device/TKT41.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

using namespace kt41::device;
using kt41::testing::FakeControllerDriver;
using kt41::testing::RecordingSink;
using Codes = std::vector<std::pair<int, std::uint32_t>>;

class ManualOperations : public ::testing::Test {
protected:
    FakeControllerDriver driver;
    RecordingSink sink;
    TKT41 model{driver};

    void SetUp() override { model.AttachPort(nullptr, &sink); }
    // Word k of the state block last written to the fake: word 0 holds the manual-mode bits, words
    // 1..4 the pump switches, words 5 and 6 the two analog outputs.
    std::uint16_t StateWord(int k) const { return kt41::modbus::WordAt(driver.ManualState, k); }
};

TEST_F(ManualOperations, ReadDecodesTheStateBlock) {
    // 0x09 sets bits 0 and 3, so contours 1 and 4 read as manual; contour n uses bit n-1.
    kt41::modbus::PutWord(driver.ManualState, 0, 0x09);
    kt41::modbus::PutWord(driver.ManualState, 2, 1);
    kt41::modbus::PutWord(driver.ManualState, 5, 120);
    kt41::modbus::PutWord(driver.ManualState, 6, 200);
    // Valve commands sit at word 7+n, so word 10 is contour 3.
    kt41::modbus::PutWord(driver.ManualState, 10, 2);
    ASSERT_TRUE(model.ReadManualState());
    EXPECT_EQ(model.GetManualMode(1), 1);
    EXPECT_EQ(model.GetManualMode(4), 1);
    EXPECT_EQ(model.GetPumpSwitch(2), 1);
    EXPECT_EQ(model.GetAnalogOutput(1), 120);
    EXPECT_EQ(model.GetAnalogOutput(2), 200);
    EXPECT_EQ(model.GetValveCommand(3), 2);
    EXPECT_EQ(sink.Codes, (Codes{{42, 0}, {12, 0}, {31, 0}}));
}

// The read first sets the defaults (analog outputs 40, everything else 0) and keeps them when the
// call fails, so the values set beforehand are lost.
TEST_F(ManualOperations, AFailedReadLeavesThePresets) {
    model.Manual.ManualMode = {1, 1, 1, 1};
    model.Manual.AnalogOut = {100, 100};
    driver.FailAtCall = 1;
    EXPECT_FALSE(model.ReadManualState());
    EXPECT_EQ(model.GetAnalogOutput(1), 40);
    EXPECT_EQ(model.GetAnalogOutput(2), 40);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(model.GetManualMode(n), 0);
        EXPECT_EQ(model.GetValveCommand(n), 0);
        EXPECT_EQ(model.GetPumpSwitch(n), 0);
    }
    EXPECT_EQ(sink.Codes, (Codes{{42, 0}, {12, 1}, {31, 0}}));
}

TEST_F(ManualOperations, ManualModeIsWrittenThroughOnlyWhenItChanges) {
    EXPECT_TRUE(model.SetManualMode(2, 1));
    // Switching contour 2 to manual sets bit 1 of word 0.
    EXPECT_EQ(StateWord(0), 0x02);
    EXPECT_EQ(sink.Codes, (Codes{{43, 0}, {13, 0}, {31, 0}}));

    sink.Codes.clear();
    driver.Calls.clear();
    // No change means false, with no call and no codes at all.
    EXPECT_FALSE(model.SetManualMode(2, 1)); // already in manual mode
    EXPECT_TRUE(driver.Calls.empty());
    EXPECT_TRUE(sink.Codes.empty());

    // Contours are numbered 1..4; 5 is refused before any call.
    EXPECT_FALSE(model.SetManualMode(5, 1));
    EXPECT_TRUE(driver.Calls.empty());
}

// A pump switch or mode change refused by the controller is put back to its previous value in the
// model.
TEST_F(ManualOperations, RefusedSwitchesAreUndone) {
    driver.FailAtCall = 1;
    EXPECT_FALSE(model.SetPumpSwitch(3, 1));
    EXPECT_EQ(model.GetPumpSwitch(3), 0);
    EXPECT_EQ(sink.Codes, (Codes{{46, 0}, {16, 1}, {31, 0}}));

    driver.FailAtCall = 2;
    EXPECT_FALSE(model.SetManualMode(1, 1));
    EXPECT_EQ(model.GetManualMode(1), 0);

    // A later accepted switch is stored in word 4 for pump 4.
    EXPECT_TRUE(model.SetPumpSwitch(4, 1));
    EXPECT_EQ(StateWord(4), 1);
}

TEST_F(ManualOperations, ValveCommandSendsOnlyTheAddressedContour) {
    model.Manual.ValveCommand = {1, 1, 2, 1};
    // The second argument goes into word 0, and only the addressed contour's command is sent, in
    // word n; the others go as 0 whatever the model holds.
    EXPECT_TRUE(model.WriteValveCommand(3, 1000));
    std::array<std::uint16_t, 10> words{};
    for (int k = 0; k < 10; ++k) {
        words[k] = kt41::modbus::WordAt(driver.LastManualStatus, k);
    }
    EXPECT_EQ(words, (std::array<std::uint16_t, 10>{1000, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
    // Start code 44 and end code 14 each carry the contour in the high half; no 31 follows.
    EXPECT_EQ(sink.Codes, (Codes{{44, 3u << 16}, {14, 3u << 16}})); // no idle code

    sink.Codes.clear();
    driver.FailAtCall = 2;
    EXPECT_FALSE(model.WriteValveCommand(1, 1000));
    // The failure flag sits in the low bits beside the contour number.
    EXPECT_EQ(sink.Codes, (Codes{{44, 1u << 16}, {14, (1u << 16) | 1}}));

    sink.Codes.clear();
    driver.Calls.clear();
    EXPECT_FALSE(model.WriteValveCommand(5, 1000));
    EXPECT_TRUE(driver.Calls.empty());
    EXPECT_TRUE(sink.Codes.empty());
}

TEST_F(ManualOperations, ValveAndAnalogSettersKeepTheirValueWhenRefused) {
    driver.FailAtCall = 1;
    // Unlike pumps and modes, a refused valve command stays in the model.
    EXPECT_FALSE(model.SetValveCommand(2, 1));
    EXPECT_EQ(model.GetValveCommand(2), 1);
    EXPECT_EQ(kt41::modbus::WordAt(driver.LastManualStatus, 0), 0); // nothing stored

    EXPECT_TRUE(model.SetValveCommand(2, 2));
    // The setter sends 1000 as the word-0 value.
    EXPECT_EQ(kt41::modbus::WordAt(driver.LastManualStatus, 0), 1000);
    EXPECT_EQ(kt41::modbus::WordAt(driver.LastManualStatus, 2), 2);

    driver.Calls.clear();
    driver.FailAtCall = 1;
    // The refused analog value also stays, and the next write of output 2 sends it along, which is
    // why word 5 reads 120.
    model.SetAnalogOutput(1, 120);
    EXPECT_EQ(model.GetAnalogOutput(1), 120);
    EXPECT_EQ(driver.Calls.size(), 1u);
    model.SetAnalogOutput(1, 120); // unchanged: nothing sent
    EXPECT_EQ(driver.Calls.size(), 1u);
    model.SetAnalogOutput(2, 200);
    EXPECT_EQ(StateWord(5), 120);
    EXPECT_EQ(StateWord(6), 200);
}

TEST_F(ManualOperations, CurrentDataAndAdcReadsTurnPortErrorsIntoFailures) {
    // Stored as an unsigned word; casting back to int16 gives -52.
    kt41::modbus::PutWord(driver.CurrentData, 4, std::uint16_t(-52));
    kt41::modbus::PutWord(driver.CurrentData, 20, 777);
    TCurrentData data{};
    ASSERT_TRUE(model.ReadCurrentData(data));
    EXPECT_EQ(std::int16_t(data[4]), -52);
    EXPECT_EQ(data[20], 777);

    driver.Calls.clear();
    driver.ThrowAtCall = 1;
    // A thrown SerialPortError becomes a false result here rather than leaving the call.
    EXPECT_FALSE(model.ReadCurrentData(data));
    driver.Calls.clear();
    kt41::modbus::PutWord(driver.AdcCodes, 1, 4321);
    std::uint16_t a = 0, b = 0;
    // ThrowAtCall is still 1 and the call log was cleared, so the ADC read throws at its first
    // call.
    EXPECT_FALSE(model.ReadAdcCodes(a, b));
    driver.ThrowAtCall = 0;
    EXPECT_TRUE(model.ReadAdcCodes(a, b));
    EXPECT_EQ(b, 4321);
    // These reads send only one code each, their result in the value: 10 for current data, 18 for
    // ADC codes.
    EXPECT_EQ(sink.Codes, (Codes{{10, 0}, {10, 1}, {18, 1}, {18, 0}}));
}

TEST_F(ManualOperations, ArchiveScaleFollowsTheInputTypeAtReadingTime) {
    std::array<std::uint8_t, 36> block{};
    kt41::modbus::PutWord(block, 0, 0x0C17);
    kt41::modbus::PutWord(block, 1, 0x0E05);
    kt41::modbus::PutWord(block, 10, 1234);
    // The fake answers the hour 45000.5 with this block; word 10 holds the first analog value.
    driver.Archive[45000.5] = block;

    TArxRecord record;
    std::uint8_t found = 9;
    model.Input_P[0].InputType = 1;
    ASSERT_TRUE(model.ReadArchiveRecord(found, &record, 45000.5));
    EXPECT_EQ(found, 1);
    // Input type 1 divides the raw 1234 by 100; type 0 takes it as it is. The scale is chosen from
    // the type at the moment of reading.
    EXPECT_FLOAT_EQ(record.Analog[0], 12.34f);
    EXPECT_EQ(record.Day, 5);
    model.Input_P[0].InputType = 0;
    ASSERT_TRUE(model.ReadArchiveRecord(found, &record, 45000.5));
    EXPECT_FLOAT_EQ(record.Analog[0], 1234.f);

    // No record for that hour: true, found 0, record unchanged.
    const TArxRecord before = record;
    ASSERT_TRUE(model.ReadArchiveRecord(found, &record, 1.0));
    EXPECT_EQ(found, 0);
    EXPECT_EQ(record, before);

    driver.Calls.clear();
    found = 3;
    // A null record is refused before any call or code, and found is still set to 0.
    EXPECT_FALSE(model.ReadArchiveRecord(found, nullptr, 45000.5));
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(driver.Calls.empty());
    EXPECT_TRUE(sink.Codes.empty());
}
