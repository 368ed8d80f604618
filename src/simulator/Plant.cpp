/*
 * Simulates the plant behind the controller from time, configuration, manual inputs and a seed.
 * ReadPlant derives the outdoor temperature, contour temperatures, valve positions, analog inputs,
 * pump states and event bits from slow sine waves plus hashed noise, and AdcTargets turns a
 * reading into raw converter codes. Configuration blocks are read by field name through Words; the
 * weekly calendars and the heating schedule come from those fields. Noise hashes its inputs and
 * keeps no state, so the same seed, channel and tick give the same noise on every call.
 */
#include "Plant.h"

#include "RegisterTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

namespace kt41::sim {

namespace {

using enum Layout;

// One configuration block with the layout to read it by.
struct Words {
    std::span<const std::uint16_t> W;
    Layout Of;
    // Looks the named field up in the layout and reads it from the block's words; callers pass
    // 1-based indices for repeated fields.
    std::int32_t operator()(std::string_view name, int index = 0) const {
        return FieldOf(Of, name, index).Get(W);
    }
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDay = 86400.0;

// Contour types.
constexpr std::uint8_t kOff = 0;
constexpr std::uint8_t kHeating = 4;
constexpr std::uint8_t kHotWater = 5;

double Wave(double t, double period, double phase = 0.0) {
    // A sine of the given period in seconds, between -1 and 1.
    return std::sin(kTwoPi * t / period + phase);
}

// Which point of a weekly programme is in force: 0..3, or -1 when none has
// been passed yet this day or the day before. Points 0 and 2 start the first
// state (normal temperature, pumps on), 1 and 3 the second. The calendar's
// 28 words run Sunday first, four points a day.
int CalendarPoint(const Words& c, std::string_view calendar, double t) {
    // floor keeps days before the epoch negative, and the double modulo then maps the weekday into
    // 0..6 with 0 on Sunday.
    const long long dayNumber = (long long)std::floor(t / kDay);
    const double hour = (t - double(dayNumber) * kDay) / 3600.0;
    const int weekday = int(((dayNumber + 4) % 7 + 7) % 7); // 1 January 1970 was a Thursday
    auto latest = [&](int day, double before) {
        int best = -1;
        double bestHour = -1.0;
        for (int k = 0; k < 4; ++k) {
            // A point at hour 24 or later is never taken; among equal hours the later point wins.
            const double at = c(calendar, 4 * day + k + 1);
            if (at < 24 && at <= before && at >= bestHour) {
                best = k;
                bestHour = at;
            }
        }
        return best;
    };
    const int today = latest(weekday, hour);
    // With no point passed today, the last point of the previous day still holds; with none there
    // either the result is -1.
    return today >= 0 ? today : latest((weekday + 6) % 7, 24.0);
}

bool SecondStateActive(const Words& c, std::string_view weekOn, std::string_view calendar,
                       double t) {
    // In C++ -1 % 2 is -1, so a programme with no point in force leaves the first state active.
    return c(weekOn) == 1 && CalendarPoint(c, calendar, t) % 2 == 1;
}

// Supply (or return) temperature of the schedule at outdoor temperature x:
// the points of "Tout" against those of `ys`.
double Schedule(const Words& c, std::string_view ys, double x) {
    // The point count is clamped to 2..8, so at least one segment always exists.
    const std::size_t n = std::clamp<std::size_t>(std::size_t(c("Qt_Points")), 2, 8);
    std::array<std::pair<double, double>, 8> p{};
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = {double(c("Tout", int(i) + 1)), double(c(ys, int(i) + 1))};
    }
    // Points are sorted by outdoor temperature, so the fields may be entered in any order.
    std::sort(p.begin(), p.begin() + long(n));
    if (x <= p[0].first) {
        return p[0].second;
    }
    // Points (-20, 90) and (10, 40) with x = -5 give f = 0.5 and 65; beyond either end the end
    // value holds.
    for (std::size_t i = 1; i < n; ++i) {
        if (x <= p[i].first) {
            const double span = p[i].first - p[i - 1].first;
            const double f = span > 0 ? (x - p[i - 1].first) / span : 1.0;
            return p[i - 1].second + f * (p[i].second - p[i - 1].second);
        }
    }
    return p[n - 1].second;
}

struct ContourState {
    double Supply = 20.0; // heating supply or hot water
    double Return = 20.0;
    double SetPoint = 0.0;
    bool Lowered = false;
    bool Correction = false;
    bool PumpsOffByProgramme = false;
};

ContourState FullContourState(const Words& c, std::uint8_t type, double outdoor, double t,
                              std::uint32_t seed, int n) {
    ContourState s;
    // A contour of any type but heating or hot water stays at this ambient value with a set point
    // of 0.
    const double ambient = 19.0 + Wave(t, kDay, 1.0);
    s.Supply = s.Return = ambient;
    s.PumpsOffByProgramme = SecondStateActive(c, "Week_ON_Pump", "Calendar_Pump", t);
    s.Lowered = SecondStateActive(c, "Week_ON_Tlow", "Calendar_Tlow", t);
    const std::int64_t tick = (std::int64_t)std::floor(t);
    if (type == kHeating) {
        // dT_low lowers the supply set point by its full value and the return set point by 0.6 of
        // it.
        const double lower = s.Lowered ? c("dT_low") : 0.0;
        const double supplySet = Schedule(c, "Tin", outdoor) - lower;
        const double returnSet = Schedule(c, "Tback", outdoor) - 0.6 * lower;
        // The contour number n shifts the wave phases and picks its own noise channels, so the two
        // contours do not move together.
        s.Supply = supplySet + 1.2 * Wave(t, 900.0, n) + 0.2 * Noise(seed, 10 + n, tick);
        s.Return = returnSet + 1.0 + 2.5 * Wave(t, 5400.0, n) + 0.2 * Noise(seed, 20 + n, tick);
        s.SetPoint = c("RegulateMode") == 1 ? supplySet : returnSet;
        // dBC_High is compared in tenths: with 30 the correction starts once the return exceeds
        // its set point by more than 3.0.
        s.Correction = c("BC_corr_ON") == 1 && s.Return > returnSet + c("dBC_High") / 10.0;
    } else if (type == kHotWater) {
        s.SetPoint = s.Lowered ? c("Tlow") : c("Tnorm");
        // Hot water sags 6 below its set point while the programme has the pumps off.
        const double sag = s.PumpsOffByProgramme ? 6.0 : 0.0;
        s.Supply = s.SetPoint - sag + 0.8 * Wave(t, 600.0, n) + 0.15 * Noise(seed, 10 + n, tick);
        s.Return = s.Supply - 9.0 + 0.3 * Noise(seed, 20 + n, tick);
    }
    return s;
}

std::int16_t Tenths(double value) {
    // Rounds to tenths and saturates to int16: 21.54 becomes 215.
    return std::int16_t(std::clamp(std::lround(value * 10.0), -32768L, 32767L));
}

std::uint16_t Unsigned(double value, std::uint16_t maxValue) {
    // Negative values read as 0; a positive maxValue caps the result, and 65535 caps it in every
    // case.
    long v = std::max(0L, std::lround(value));
    if (maxValue > 0) {
        v = std::min<long>(v, maxValue);
    }
    return std::uint16_t(std::min(v, 65535L));
}

} // namespace

double Noise(std::uint32_t seed, std::uint32_t channel, std::int64_t tick) {
    // splitmix64 over the three inputs
    std::uint64_t z = (std::uint64_t(seed) << 40) ^ (std::uint64_t(channel) << 32) ^
                      std::uint64_t(tick) ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^52 fall in [0, 2); subtracting 1 leaves the noise in [-1, 1).
    return double(z >> 11) / double(1ull << 52) - 1.0;
}

PlantReading ReadPlant(const PlantSettings& cfg, const ManualInputs& manual, double t,
                       std::uint32_t seed) {
    PlantReading r;
    const Words table{cfg.ContourTable, ContourTable};
    // Contours 1 and 2 are read by the full layout, 3 and 4 by the reduced one; only the first two
    // get a temperature state below.
    const std::array<Words, 4> contour{
        Words{cfg.Contours[0], FullContour}, Words{cfg.Contours[1], FullContour},
        Words{cfg.Contours[2], ReducedContour}, Words{cfg.Contours[3], ReducedContour}};
    const Words term{cfg.Thermometers, Thermometers};
    const Words analog{cfg.AnalogInputs, AnalogInputs};
    std::array<std::uint8_t, 4> type{};
    std::array<std::uint8_t, 4> ctrl{};
    for (int n = 0; n < 4; ++n) {
        type[std::size_t(n)] = std::uint8_t(table("ContourType", n + 1));
        ctrl[std::size_t(n)] = std::uint8_t(table("ConturCtrlMode", n + 1));
    }
    const std::int64_t tick = (std::int64_t)std::floor(t);
    const double dayNumber = std::floor(t / kDay);
    // The outdoor temperature swings 4 around -3 over the day, shifted by 9 h, plus a swing of 3
    // that steps once a day with a period of 7.3 days, plus noise.
    const double outdoor = -3.0 + 4.0 * Wave(t - 9 * 3600.0, kDay) + 3.0 * Wave(dayNumber, 7.3) +
                           0.2 * Noise(seed, 1, tick);

    const std::array<ContourState, 2> full{
        FullContourState(contour[0], type[0], outdoor, t, seed, 1),
        FullContourState(contour[1], type[1], outdoor, t, seed, 2)};

    // Valve positions: regulation swings them; by hand they follow the drive
    // (relay) or the analog output the contour is driven by.
    for (std::size_t n = 0; n < 4; ++n) {
        double pos = 0.0;
        if (manual.ManualMode[n]) {
            if (ctrl[n] == 1 || ctrl[n] == 2) {
                // A contour driven by analog output 1 or 2 takes its position from that output:
                // 200 gives (200 - 40) / 1.6 = 100; other modes use the entered position.
                pos = (manual.AnalogOut[ctrl[n] - 1] - 40) / 1.6;
            } else {
                pos = manual.ValvePosition[n];
            }
        } else if (type[n] != kOff) {
            // Under regulation the valve swings 45 plus or minus 25 with a phase per contour;
            // contours 1 and 2 are also held inside VLV_Max_Down..VLV_Max_Up, with an upper bound
            // of at least 1.
            pos = 45.0 + 25.0 * Wave(t, 1800.0, double(n));
            if (n < 2) {
                const Words& c = contour[n];
                pos = std::clamp(pos, double(c("VLV_Max_Down")),
                                 double(std::max<int>(c("VLV_Max_Up"), 1)));
            }
        }
        r.ValvePosition[n] = std::clamp(pos, 0.0, 100.0);
    }

    // Thermometers.
    auto contourFor = [&](std::uint8_t assigned, std::uint8_t wanted) -> std::size_t {
        if (assigned == 1 || assigned == 2) {
            return assigned - 1u;
        }
        // An assignment other than 1 or 2 picks contour 1 unless only contour 2 has the wanted
        // type: with types 4 and 5 the hot-water sensors read contour 2.
        return type[0] == wanted || type[1] != wanted ? 0 : 1;
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const int n = int(i) + 1;
        const auto assigned = std::uint8_t(term("Contour", n));
        double value = 0.0;
        switch (term("Func", n)) {
        case 1:
            value = outdoor;
            break;
        case 2:
            value = full[contourFor(assigned, kHeating)].Supply;
            break;
        case 3:
            value = full[contourFor(assigned, kHeating)].Return;
            break;
        case 4:
            value = full[contourFor(assigned, kHotWater)].Supply;
            break;
        case 5:
            value = full[contourFor(assigned, kHotWater)].Return;
            break;
        case 6:
            value = 21.5 + 0.6 * Wave(t, kDay) + 0.1 * Noise(seed, 30 + i, tick);
            break;
        // Any other function, 0 included, reads 0.0.
        default:
            break;
        }
        r.Temperature[i] = Tenths(value);
    }
    for (std::size_t n = 0; n < 2; ++n) {
        r.SetPoint[n] = Tenths(full[n].SetPoint);
    }

    // 4-20 mA inputs.
    auto feedBand = [&](std::size_t n, int channel) {
        const Words& c = contour[n];
        const auto number = std::to_string(channel);
        std::int32_t high = c("DavHigh_Feed" + number);
        const std::int32_t low = c("DavLow_Feed" + number);
        if (high <= low) {
            // An empty or inverted band is widened to 15 above its low end.
            high = low + 15;
        }
        return std::pair<double, double>(low, high);
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const int input = int(k) + 1;
        const auto assigned = analog("Contour", input);
        // An assignment outside 1..4 falls back to contour 1.
        const std::size_t n = assigned >= 1 && assigned <= 4 ? std::size_t(assigned - 1) : 0u;
        const auto func = analog("Func", input);
        const double noise = Noise(seed, 40 + k, tick);
        double value = 0.0;
        switch (func) {
        case 1:
        case 2: {
            const double diff = contour[n]("RP_diff");
            value = (diff > 0 ? diff : 50.0) + 2.0 * Wave(t, 300.0) + noise;
            break;
        }
        case 3:
        case 4: {
            const auto [low, high] = feedBand(n, func == 3 ? 1 : 2);
            const double phase = std::fmod(t, 2700.0) / 2700.0;
            // A sawtooth over 2700 s falls from high to low over the first 90 percent and climbs
            // back over the last 10; at phase 0.45 it is at the middle of the band.
            value = phase < 0.9 ? high - (high - low) * phase / 0.9
                                : low + (high - low) * (phase - 0.9) / 0.1;
            value += 0.5 * noise;
            break;
        }
        case 5:
            value = 60.0 + 1.5 * Wave(t, 700.0) + noise;
            break;
        case 6:
            // Function 6 mirrors the valve position of the assigned contour, already clamped to
            // 0..100.
            value = r.ValvePosition[n];
            break;
        case 7:
            value = 235.0 + 25.0 * Wave(t, 1300.0) + 3.0 * noise;
            break;
        default:
            break;
        }
        // A positive MaxVal caps the value.
        r.Analog[k] = Unsigned(value, std::uint16_t(analog("MaxVal", input)));
    }

    // Pumps of contours 1 and 2.
    for (std::size_t n = 0; n < 2; ++n) {
        for (std::size_t p = 0; p < 2; ++p) {
            const std::size_t k = 2 * n + p;
            if (manual.ManualMode[n]) {
                // By hand each pump follows its own switch; k is 0 and 1 for contour 1, 2 and 3
                // for contour 2.
                r.PumpRunning[k] = manual.PumpSwitch[k] != 0;
            } else {
                const Words& c = contour[n];
                // Pump_Main 1 makes the first pump of the pair the running one; any other value
                // makes it the second.
                const bool main = (c("Pump_Main") == 1) == (p == 0);
                r.PumpRunning[k] =
                    type[n] != kOff && c("Pump_ON") == 1 && main && !full[n].PumpsOffByProgramme;
            }
        }
    }

    // Events.
    auto set = [&](int word, int bit) { r.Events[std::size_t(word)] |= std::uint16_t(1u << bit); };
    for (std::size_t n = 0; n < 2; ++n) {
        // Word 2 bits 10 and 11 flag correction and bits 12 and 13 the lowered state of contours 1
        // and 2; word 3 bits 10 and 11 flag pumps off by programme outside manual mode.
        if (type[n] == kHeating && full[n].Correction) {
            set(2, 10 + int(n));
        }
        if ((type[n] == kHeating || type[n] == kHotWater) && full[n].Lowered) {
            set(2, 12 + int(n));
        }
        if (type[n] != kOff && full[n].PumpsOffByProgramme && !manual.ManualMode[n]) {
            set(3, 10 + int(n));
        }
    }
    for (int n = 0; n < 4; ++n) {
        // Word 3 bits 1..4 mark manual mode and bits 12..15 an off contour, for each of the four
        // contours.
        if (manual.ManualMode[std::size_t(n)]) {
            set(3, 1 + n);
        }
        if (type[std::size_t(n)] == kOff) {
            set(3, 12 + n);
        }
    }
    // Every six hours the feed pumps of contour 3 briefly run dry.
    const double sixHours = std::fmod(t, 6 * 3600.0);
    if (type[2] == 2 || type[2] == 3) {
        // From 600 to 780 s into each six hours, three minutes, sensor bit 4 and event word 0 bit
        // 12 are set.
        if (sixHours >= 600.0 && sixHours < 780.0) {
            r.Sensors |= 1u << 4;
            set(0, 12);
        }
    }
    return r;
}

std::array<double, 2> AdcTargets(const PlantSettings& cfg, const PlantReading& reading) {
    // Pt100: R = 100 (1 + alpha T); the channel gives about 198 codes per ohm.
    const Words calibration{cfg.Calibration, Layout::Calibration};
    // Type_T 1 picks alpha 0.00391, any other value 0.00385. At 20.0 degrees with 0.00385, R is
    // 107.7 ohm and the code about 21325.
    const double alpha = calibration("Type_T") == 1 ? 0.00391 : 0.00385;
    const double resistance = 100.0 * (1.0 + alpha * reading.Temperature[0] / 10.0);
    const double temperatureCode = 198.0 * resistance;
    // 4-20 mA input 1: 6000 codes at 4 mA, 1500 codes per mA.
    const Words analog{cfg.AnalogInputs, Layout::AnalogInputs};
    const double maxVal = analog("MaxVal", 1);
    double milliamps = 4.0;
    if (analog("Func", 1) != 0 && maxVal > 0) {
        // Input 1's reading is scaled against MaxVal and capped at 20 mA: 50 of 100 gives 12 mA
        // and 6000 + 1500 x 8 = 18000 codes. With Func 0 or MaxVal not above 0 it stays at 4 mA,
        // 6000 codes.
        milliamps = 4.0 + 16.0 * std::min(1.0, reading.Analog[0] / maxVal);
    }
    const double pressureCode = 6000.0 + 1500.0 * (milliamps - 4.0);
    return {temperatureCode, pressureCode};
}

} // namespace kt41::sim
