// The run-hour counters of the simulated controller's pumps, on a clock of the
// test's own, and which pumps the plant runs.
#include "simulator/PumpHours.h"
#include "simulator/Plant.h"
#include "simulator/RegisterTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt41::sim {
namespace {

using namespace std::chrono_literals;

TEST(PumpHours, FullHoursOfRunningAreCountedAndThePartIsCarriedOn) {
    const auto start = PumpHours::Clock::now();
    PumpHours hours(start);
    std::array<std::uint16_t, 4> counters{10, 20, 30, 0xFFFF};
    const auto at = [&](std::chrono::minutes m) { return start + m; };
    hours.Advance(at(40min), {true, false, true, true}, counters);
    EXPECT_EQ(counters, (std::array<std::uint16_t, 4>{10, 20, 30, 0xFFFF}));
    // 40 + 30 minutes of pump 1: one hour, ten minutes carried; pump 3 stood.
    hours.Advance(at(70min), {true, false, false, true}, counters);
    EXPECT_EQ(counters, (std::array<std::uint16_t, 4>{11, 20, 30, 0xFFFF}));
    hours.Advance(at(120min), {false, true, false, true}, counters);
    hours.Advance(at(170min), {true, true, false, true}, counters);
    EXPECT_EQ(counters[0], 12) << "10 minutes carried and 50 run";
    EXPECT_EQ(counters[1], 21) << "50 and 50 minutes";
    EXPECT_EQ(counters[2], 30) << "40 minutes carried";
    EXPECT_EQ(counters[3], 0xFFFF) << "it stays at the top";
    // A write of the counters drops the parts carried.
    hours.Advance(at(200min), {true, false, false, false}, counters);
    hours.Written(at(200min));
    hours.Advance(at(230min), {true, false, false, false}, counters);
    EXPECT_EQ(counters[0], 12);
}

TEST(PumpHours, ThePlantRunsTheMainPumpOrTheSwitchesByHand) {
    std::vector<std::uint16_t> table(8, 0), one(120, 0), two(120, 0), three(21, 0), four(21, 0),
        term(12, 0), analog(12, 0), calibration(5, 0);
    table[0] = 4;     // heating, contour 2 off
    one[69] = 0x0001; // pump mode on, the main pump is pump 2
    const PlantSettings settings{table, {one, two, three, four}, term, analog, calibration};
    ManualInputs manual;
    EXPECT_EQ(ReadPlant(settings, manual, 0.0, 1).PumpRunning,
              (std::array<bool, 4>{false, true, false, false}));
    one[69] = 0x0021; // the main pump is pump 1
    EXPECT_EQ(ReadPlant(settings, manual, 0.0, 1).PumpRunning,
              (std::array<bool, 4>{true, false, false, false}));
    one[69] = 0x0020; // pump mode off
    EXPECT_EQ(ReadPlant(settings, manual, 0.0, 1).PumpRunning,
              (std::array<bool, 4>{false, false, false, false}));
    manual.ManualMode = {true, true, false, false};
    manual.PumpSwitch = {0, 1, 1, 0};
    EXPECT_EQ(ReadPlant(settings, manual, 0.0, 1).PumpRunning,
              (std::array<bool, 4>{false, true, true, false}));
}

} // namespace
} // namespace kt41::sim
