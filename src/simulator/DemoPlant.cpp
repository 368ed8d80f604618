#include "DemoPlant.h"

#include <array>
#include <initializer_list>
#include <string>

namespace kt41::sim {

namespace {

using Setter = std::function<void(std::string_view, std::int32_t)>;

// Four points of one day of a weekly programme.
using Day = std::array<std::int32_t, 4>;

// Sets the fields of one block by name.
class BlockSeeder {
public:
    BlockSeeder(const Setter& set, std::string_view block) : set_(set), block_(block) {}

    void operator()(std::string_view field, std::int32_t value) const {
        set_(std::string(block_) + "." + std::string(field), value);
    }
    // A run of fields name1, name2, ...
    void Run(std::string_view name, std::initializer_list<std::int32_t> values) const {
        int index = 1;
        for (const std::int32_t v : values) {
            (*this)(std::string(name) + std::to_string(index++), v);
        }
    }
    // A weekly programme, Sunday first: `weekend` on Sunday and Saturday,
    // `weekday` Monday to Friday.
    void Calendar(std::string_view name, const Day& weekday, const Day& weekend) const {
        for (int day = 0; day < 7; ++day) {
            const Day& points = day == 0 || day == 6 ? weekend : weekday;
            for (int p = 0; p < 4; ++p) {
                (*this)(std::string(name) + std::to_string(4 * day + p + 1),
                        points[std::size_t(p)]);
            }
        }
    }
    // Two pumps of which `main` (1 or 2) leads, with both sensors, switch-over
    // and alternation, restarted every two hours.
    void PumpPair(int main, bool on = true) const {
        (*this)("Pump_ON", on ? 1 : 0);
        (*this)("Pump_Main", main == 1 ? 1 : 0);
        (*this)("Pump_SensProtect", 1);
        (*this)("Pump_SensWork", 1);
        (*this)("Pump_AVR", 1);
        (*this)("Pump_VarWork", 1);
        (*this)("Pump_DelayOn", 5);
        (*this)("Pump_TimeSensWork", 10);
        (*this)("Pump_Reset", 1);
        (*this)("Pump_PeriodReset", 120);
    }
    // The feed-channel and differential-pressure settings both contour kinds
    // end with: 0.30..0.45 MPa on both feed channels.
    void FeedAndPressure() const {
        (*this)("VLV_pause", 5);
        (*this)("PMP_timeout", 10);
        (*this)("DavHigh_Feed1", 45);
        (*this)("DavLow_Feed1", 30);
        (*this)("DavHigh_Feed2", 45);
        (*this)("DavLow_Feed2", 30);
        (*this)("RP_diff", 50);
        (*this)("T_action", 0);
        (*this)("RP_diff_max", 80);
    }
    // What a full contour carries whatever its type: a heating schedule from
    // the coldest day (point 1) to the mildest (point 8), as the schedule
    // editor's limits expect, and programmes with no point in use.
    void FullContourBase() const {
        (*this)("dT_low", 5);
        (*this)("RegulateMode", 0);
        Run("Tout", {-25, -20, -15, -10, -5, 0, 5, 10});
        Run("Tin", {95, 88, 80, 72, 64, 56, 48, 40});
        Run("Tback", {60, 56, 52, 48, 44, 40, 36, 32});
        (*this)("Qt_Points", 8);
        (*this)("T_alarm_max", 105);
        (*this)("T_alarm_min", 5);
        (*this)("VLV_Max_Up", 100);
        (*this)("VLV_Max_Down", 2);
        (*this)("VLV_Condition", 1);
        (*this)("BC_corr_ON", 0);
        (*this)("dBC_High", 30);
        (*this)("dBC_Low", 20);
        (*this)("P_alarm_max", 90);
        (*this)("P_alarm_min", 20);
        (*this)("PK", 8);
        (*this)("DK", 2);
        (*this)("Cycle", 30);
        Calendar("Calendar_Tlow", {24, 24, 24, 24}, {24, 24, 24, 24});
        Calendar("Calendar_Pump", {24, 24, 24, 24}, {24, 24, 24, 24});
        (*this)("Tnorm", 60);
        (*this)("Tlow", 50);
        (*this)("Tbc", 40);
        (*this)("Tmin", 45);
        FeedAndPressure();
    }
    void ReducedContourBase() const {
        FeedAndPressure();
        (*this)("P_alarm_max", 80);
        (*this)("P_alarm_min", 15);
        (*this)("PK", 5);
        (*this)("DK", 0);
        (*this)("Cycle", 20);
        PumpPair(1, false);
    }

private:
    const Setter& set_;
    std::string_view block_;
};

// Type and control output of the four contours.
void ContourTable(const Setter& set, const std::array<std::int32_t, 4>& types,
                  const std::array<std::int32_t, 4>& outputs) {
    const BlockSeeder table(set, "contours");
    for (int n = 0; n < 4; ++n) {
        table("ContourType" + std::to_string(n + 1), types[std::size_t(n)]);
        table("ConturCtrlMode" + std::to_string(n + 1), outputs[std::size_t(n)]);
    }
}

// Assignment, function and alarm of the inputs (an alarm of 1 sets bit 4).
void Inputs(const Setter& set, std::string_view block,
            std::initializer_list<std::array<std::int32_t, 3>> inputs) {
    const BlockSeeder in(set, block);
    int n = 1;
    for (const auto& [contour, func, alarm] : inputs) {
        const std::string k = std::to_string(n++);
        in("Contour" + k, contour);
        in("Func" + k, func);
        in("Alarm" + k, alarm);
    }
}

// The device parameters at 9600 bit/s: valve stroke times, pump run hours
// (pump 1 and 2 of contour 1, then of contour 2) and the sensors' contacts.
void DeviceParams(const Setter& set, std::initializer_list<std::int32_t> strokes,
                  const std::array<std::int32_t, 4>& hours,
                  std::initializer_list<std::int32_t> contacts,
                  std::initializer_list<std::int32_t> feedContacts) {
    const BlockSeeder device(set, "device");
    device("MBS_speed", 0);
    device.Run("VLV_stroke", strokes);
    device("PMP1_time_1", hours[0]);
    device("PMP2_time_1", hours[1]);
    device("PMP1_time_2", hours[2]);
    device("PMP2_time_2", hours[3]);
    device.Run("NO_M", contacts);
    device.Run("NO_MP", feedContacts);
}

// The calibration codes: temperature at -20 and 120 degC, thermometer type,
// pressure at 4 and 20 mA.
void Calibration(const Setter& set, std::int32_t term1, std::int32_t term2, std::int32_t type,
                 std::int32_t press1, std::int32_t press2) {
    const BlockSeeder calibration(set, "calibration");
    calibration("K_TERM_1", term1);
    calibration("K_TERM_2", term2);
    calibration("Type_T", type);
    calibration("K_P1", press1);
    calibration("K_P2", press2);
}

void Identity(const Setter& set, std::int32_t version, std::int32_t made) {
    const BlockSeeder identity(set, "identity");
    identity("Model", 41);
    identity("Version", version);    // low byte the major number: 0x0203 is "3.2"
    identity("Manufact_date", made); // high byte the year - 2000, low byte the month
}

void Substation(const Setter& set) {
    // Contour 1: heating, relay valve drive, regulated by the return
    // temperature with return correction, set back by 5 degC from 22 to 6 h
    // (at weekends from 23 to 8 h).
    const BlockSeeder heating(set, "contour1");
    heating.FullContourBase();
    heating("BC_corr_ON", 1);
    heating("Week_ON_Tlow", 1);
    heating.Calendar("Calendar_Tlow", {6, 22, 24, 24}, {8, 23, 24, 24});
    heating.PumpPair(1);

    // Contour 2: hot water at 60 degC, 50 degC at night, valve on analog
    // output 1; pumps off by the weekly programme from 1 to 5 h.
    const BlockSeeder hotWater(set, "contour2");
    hotWater.FullContourBase();
    hotWater("RegulateMode", 1);
    hotWater("T_alarm_max", 75);
    hotWater("T_alarm_min", 40);
    hotWater("VLV_Condition", 2);
    hotWater("PK", 6);
    hotWater("DK", 1);
    hotWater("Cycle", 15);
    hotWater("Week_ON_Tlow", 1);
    hotWater.Calendar("Calendar_Tlow", {5, 23, 24, 24}, {5, 23, 24, 24});
    hotWater("Week_ON_Pump", 1);
    hotWater.Calendar("Calendar_Pump", {0, 1, 5, 24}, {0, 1, 5, 24});
    hotWater.PumpPair(2);

    // Contour 3: one make-up feed channel on 4-20 mA input 1, 0.30..0.45 MPa.
    const BlockSeeder feed(set, "contour3");
    feed.ReducedContourBase();
    feed("FeedMode", 2);
    feed("FeedReset", 1);
    feed("VLV_pause", 10);
    feed("PMP_timeout", 15);
    feed.PumpPair(1);
    feed("Pump_VarWork", 0);

    BlockSeeder(set, "contour4").ReducedContourBase(); // switched off
    ContourTable(set, {4, 5, 2, 0}, {0, 1, 0, 0});

    // Thermometers: T1 outdoor (both contours), T2 supply and T3 return of
    // contour 1, T4 hot water and T5 its return, T6 a control input.
    Inputs(set, "thermometers", {{3, 1, 0}, {1, 2, 1}, {1, 3, 0}, {2, 4, 1}, {2, 5, 0}, {0, 6, 0}});
    // 4-20 mA inputs: feed 1 pressure of contour 3 (1.60 MPa at 20 mA), a
    // control pressure of contour 1 (1.00 MPa), the valve position of
    // contour 2 (100 %), a flow of contour 1 (10.00 m3/h).
    Inputs(set, "analog", {{3, 3, 1}, {1, 5, 0}, {2, 6, 0}, {1, 7, 0}});
    BlockSeeder(set, "analog").Run("MaxVal", {160, 100, 10000, 1000});

    Identity(set, 0x0203, 0x1703); // 3.2, March 2023
    DeviceParams(set, {120, 60, 30, 30}, {8760, 8544, 4311, 4398}, {0, 1, 0, 1, 0, 1, 0, 0},
                 {0, 1});
    // Codes of channels in good order: about 18250 at -20 degC, 28950 at
    // 120 degC; 6000 at 4 mA and 30000 at 20 mA.
    Calibration(set, 18250, 28950, 0, 6000, 30000);
}

void TwoHeatingContours(const Setter& set) {
    // Contour 1: a school, regulated by the supply, lowered in the evening
    // and all weekend.
    const BlockSeeder school(set, "contour1");
    school.FullContourBase();
    school("RegulateMode", 1);
    school.Run("Tout", {-30, -25, -18, -10, -3, 3, 8, 12});
    school.Run("Tin", {105, 98, 88, 76, 65, 55, 46, 40});
    school.Run("Tback", {70, 66, 60, 53, 46, 40, 35, 30});
    school("Week_ON_Tlow", 1);
    school.Calendar("Calendar_Tlow", {7, 19, 24, 24}, {24, 0, 24, 24});
    school.PumpPair(1);

    // Contour 2: its gym on analog output 2, with return correction.
    const BlockSeeder gym(set, "contour2");
    gym.FullContourBase();
    gym("RegulateMode", 1);
    gym("BC_corr_ON", 1);
    gym("PK", 10);
    gym("DK", 3);
    gym("Cycle", 45);
    gym("Week_ON_Tlow", 1);
    gym.Calendar("Calendar_Tlow", {8, 17, 24, 24}, {24, 0, 24, 24});
    gym.PumpPair(2);

    // Contour 3: two make-up feed channels on 4-20 mA inputs.
    const BlockSeeder feed(set, "contour3");
    feed.ReducedContourBase();
    feed("FeedMode", 4);
    feed("FeedReset", 2);
    feed.PumpPair(1);
    feed("Pump_PeriodReset", 240);

    BlockSeeder(set, "contour4").ReducedContourBase();
    ContourTable(set, {4, 4, 3, 0}, {0, 2, 0, 0});

    Inputs(set, "thermometers", {{3, 1, 0}, {1, 2, 1}, {1, 3, 0}, {2, 2, 1}, {2, 3, 0}, {0, 0, 0}});
    Inputs(set, "analog", {{3, 3, 1}, {3, 4, 0}, {1, 5, 0}, {0, 0, 0}});
    BlockSeeder(set, "analog").Run("MaxVal", {160, 160, 100, 100});

    Identity(set, 0x0303, 0x1809); // 3.3, September 2024
    DeviceParams(set, {90, 90, 30, 30}, {12034, 11987, 6020, 6111}, {1, 0, 1, 0, 0, 1, 0, 0},
                 {1, 0});
    Calibration(set, 18270, 28930, 1, 6010, 29990);
}

void PressureAndHotWater(const Setter& set) {
    // Contour 1: differential pressure of 0.60 MPa, 0.90 MPa below -15 degC.
    const BlockSeeder pressure(set, "contour1");
    pressure.FullContourBase();
    pressure("RP_diff", 60);
    pressure("RP_diff_max", 90);
    pressure("T_action", -15);
    pressure("PK", 12);
    pressure("DK", 4);
    pressure("Cycle", 10);
    pressure.PumpPair(1);

    // Contour 2: hot water at 55 degC on a relay valve drive.
    const BlockSeeder hotWater(set, "contour2");
    hotWater.FullContourBase();
    hotWater("RegulateMode", 1);
    hotWater("Tnorm", 55);
    hotWater("Tlow", 45);
    hotWater("T_alarm_max", 70);
    hotWater("T_alarm_min", 40);
    hotWater.PumpPair(2);

    BlockSeeder(set, "contour3").ReducedContourBase(); // switched off

    // Contour 4: one make-up feed channel with discrete pressure switches.
    const BlockSeeder feed(set, "contour4");
    feed.ReducedContourBase();
    feed("FeedMode", 1);
    feed("FeedReset", 1);
    feed.PumpPair(1);
    feed("Pump_VarWork", 0);

    ContourTable(set, {1, 5, 0, 2}, {1, 0, 0, 0});

    Inputs(set, "thermometers", {{3, 1, 0}, {2, 4, 1}, {2, 5, 0}, {0, 6, 0}, {0, 0, 0}, {0, 0, 0}});
    Inputs(set, "analog", {{1, 1, 0}, {1, 2, 0}, {4, 3, 1}, {1, 7, 0}});
    BlockSeeder(set, "analog").Run("MaxVal", {160, 160, 160, 2000});

    Identity(set, 0x0203, 0x1611); // 3.2, November 2022
    DeviceParams(set, {60, 120, 30, 45}, {20311, 20102, 9050, 9124}, {0, 1, 0, 1, 0, 0, 0, 1},
                 {0, 1});
    Calibration(set, 18240, 28960, 0, 5990, 30020);
}

} // namespace

void SeedDemoPlant(DemoPlant plant, const Setter& set) {
    switch (plant) {
    case DemoPlant::Substation:
        Substation(set);
        break;
    case DemoPlant::TwoHeatingContours:
        TwoHeatingContours(set);
        break;
    case DemoPlant::PressureAndHotWater:
        PressureAndHotWater(set);
        break;
    }
}

} // namespace kt41::sim
