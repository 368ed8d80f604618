// The controller's clock, live readings and manual state.
#include "ControllerRegisters.h"
#include "PlantEpisodes.h"

#include <algorithm>
#include <cmath>

namespace kt41::sim {

namespace {

using Steady = std::chrono::steady_clock;

// The controller reports its restart for five minutes after power-up, and a
// configuration change for ten minutes after the last configuration block
// written.
constexpr auto kRestartEventTime = std::chrono::minutes(5);
constexpr auto kConfigChangedEventTime = std::chrono::minutes(10);
// A converter channel starts settling anew after this long without reads.
constexpr auto kAdcRestAfter = std::chrono::seconds(10);
// Time constant of the exponential settling in AdcWords: one second into settling the shortfall
// left is 0.45 * e^-1, about 0.166 of the target code.
constexpr double kAdcSettleSeconds = 1.0;

} // namespace

// --- clock -------------------------------------------------------------------------

double ControllerRegisters::ClockSeconds() const {
    // The simulated clock is the host time plus an offset, so once set it keeps running at host
    // speed.
    return SystemSeconds() + clockOffset_;
}

std::vector<std::uint16_t> ControllerRegisters::ClockWords() const {
    // Six words, year first, each value cut to 16 bits.
    const DateTime t = CivilOf(ClockSeconds());
    return {std::uint16_t(t.Year), std::uint16_t(t.Month),  std::uint16_t(t.Day),
            std::uint16_t(t.Hour), std::uint16_t(t.Minute), std::uint16_t(t.Second)};
}

void ControllerRegisters::SetClockSeconds(double seconds) {
    // Taken before the offset changes, so it is the hour under way before the jump.
    const long long was = HourKey(ClockSeconds());
    clockOffset_ = seconds - SystemSeconds();
    // Setting the clock clears the clock error that CurrentWords reports in bit 12 of word 1.
    clockLost_ = false;
    const long long now = HourKey(ClockSeconds());
    // Hours the clock jumps over are never recorded, the one that was under
    // way included; hours the clock goes back to are recorded again when
    // they end, so none of them stays skipped.
    for (auto& [first, last] : skippedHours_) {
        // A range ends at the latest just before the new current hour. Skipped [10,14] with the
        // clock set back to hour 12 becomes [10,11]; set back to hour 9 it becomes [10,8] and is
        // dropped on the next line.
        last = std::min(last, now - 1);
    }
    std::erase_if(skippedHours_, [](const auto& s) { return s.second < s.first; });
    if (now > was) {
        // A jump from hour 10 to hour 13 records [10,12].
        skippedHours_.emplace_back(was, now - 1);
    }
    // Runs after the skipped ranges are final, so it works on the updated list.
    PlaceArchiveGaps();
}

DateTime ControllerRegisters::Clock() const {
    return CivilOf(ClockSeconds());
}

void ControllerRegisters::SetClock(const DateTime& t) {
    SetClockSeconds(SecondsOf(t));
}

// --- live data -----------------------------------------------------------------------

void ControllerRegisters::UpdateValves() {
    const auto& device = Stored(Block::Device);
    std::array<std::uint16_t, 4> strokes{};
    for (int n = 1; n <= 4; ++n) {
        strokes[std::size_t(n - 1)] =
            std::uint16_t(FieldOf(Layout::Device, "VLV_stroke", n).Get(device));
    }
    // The stroke times VLV_stroke1..4 come from the stored device block, so a changed stroke
    // applies from this advance on.
    valves_.Advance(Steady::now(), strokes);
}

void ControllerRegisters::UpdatePumpHours() {
    const auto& running =
        ReadPlant(Settings(), ManualNow(), ClockSeconds(), setup_.Seed).PumpRunning;
    auto& device = Stored(Block::Device);
    const std::size_t first = FieldOf(Layout::Device, "PMP1_time_1").Word;
    // The span covers kPumps consecutive words starting at PMP1_time_1's word, so Advance writes
    // the run hours straight into the stored device block, where CurrentWords reads them back.
    pumpHours_.Advance(
        Steady::now(), running,
        std::span<std::uint16_t, PumpHours::kPumps>(device.data() + first, PumpHours::kPumps));
}

double ControllerRegisters::ValvePosition(int contour) {
    // Out-of-range contours return 0 without advancing the valves.
    if (contour < 1 || contour > 4) {
        return 0.0;
    }
    // Advancing first makes the position include the time since the last update.
    UpdateValves();
    return valves_.Position(std::size_t(contour - 1));
}

ManualInputs ControllerRegisters::ManualNow() const {
    const auto& m = Stored(Block::Manual);
    ManualInputs in;
    for (int n = 1; n <= 4; ++n) {
        const std::size_t k = std::size_t(n - 1);
        in.ManualMode[k] = FieldOf(Layout::Manual, "ManualMode" + std::to_string(n)).Get(m) != 0;
        in.PumpSwitch[k] = std::uint8_t(FieldOf(Layout::Manual, "PumpSwitch", n).Get(m));
        // ManualNow is const and does not advance the valves, so it takes the position last
        // computed.
        in.ValvePosition[k] = valves_.Position(k);
    }
    in.AnalogOut = {std::uint16_t(FieldOf(Layout::Manual, "AnalogOut", 1).Get(m)),
                    std::uint16_t(FieldOf(Layout::Manual, "AnalogOut", 2).Get(m))};
    return in;
}

void ControllerRegisters::ApplyManualModes(std::uint16_t previous) {
    // A contour taken into manual mode starts from where regulation left its
    // valve.
    ManualInputs automatic = ManualNow();
    // With every manual mode cleared, ReadPlant yields the positions that automatic regulation
    // would have set.
    automatic.ManualMode = {};
    const PlantReading reading = ReadPlant(Settings(), automatic, ClockSeconds(), setup_.Seed);
    // previous is the manual block's first word before the write; ModesChanged compares it with
    // the word now stored.
    valves_.ModesChanged(previous, Stored(Block::Manual)[0], reading.ValvePosition);
}

std::vector<std::uint16_t> ControllerRegisters::CurrentWords() const {
    const double clock = ClockSeconds();
    PlantReading r = ReadPlant(Settings(), ManualNow(), clock, setup_.Seed);
    AddLiveEpisodes(r, clock);
    // Every word starts at 0, so fields not set below read as 0.
    std::vector<std::uint16_t> w(EntryOf(Block::Current).Count, 0);
    using enum Layout;
    for (int k = 0; k < 4; ++k) {
        FieldOf(Current, "Events", k).Set(w, r.Events[std::size_t(k)]);
    }
    const auto now = Steady::now();
    // The restart flag stays on for five minutes after started_.
    if (now - started_ < kRestartEventTime) {
        w[2] |= 1u << 15; // controller restarted
    }
    // configWritten_ stays empty until a configuration block is written, and then no
    // configuration-change flag is set.
    if (configWritten_ && now - *configWritten_ < kConfigChangedEventTime) {
        w[3] |= 1u << 0; // configuration changed
    }
    // These flags are ORed in after the event words are written, so they add to the plant's event
    // bits.
    if (clockLost_) {
        w[1] |= 1u << 12; // clock error: set the clock, replace the battery
    }
    for (int k = 1; k <= 6; ++k) {
        FieldOf(Current, "T", k).Set(w, r.Temperature[std::size_t(k - 1)]);
    }
    FieldOf(Current, "SetPoint", 1).Set(w, r.SetPoint[0]);
    FieldOf(Current, "SetPoint", 2).Set(w, r.SetPoint[1]);
    for (int k = 1; k <= 4; ++k) {
        FieldOf(Current, "P", k).Set(w, r.Analog[std::size_t(k - 1)]);
    }
    FieldOf(Current, "Sensors").Set(w, r.Sensors);
    // The run hours shown are the counters of the device parameters.
    const auto& device = Stored(Block::Device);
    // In this order PumpHours1..4 show pump 1 and pump 2 of contour 1, then pump 1 and pump 2 of
    // contour 2.
    const char* counters[] = {"PMP1_time_1", "PMP2_time_1", "PMP1_time_2", "PMP2_time_2"};
    for (int k = 1; k <= 4; ++k) {
        FieldOf(Current, "PumpHours", k).Set(w, FieldOf(Device, counters[k - 1]).Get(device));
    }
    return w;
}

std::vector<std::uint16_t> ControllerRegisters::AdcWords(bool fromBus) {
    const auto now = Steady::now();
    if (fromBus) {
        // The first bus read, or one after more than 10 s of quiet, restarts settling; reads not
        // from the bus leave the timing alone.
        if (!lastAdcRead_ || now - *lastAdcRead_ > kAdcRestAfter) {
            adcSettleStart_ = now;
        }
        lastAdcRead_ = now;
    }
    const PlantSettings settings = Settings();
    const auto targets =
        AdcTargets(settings, ReadPlant(settings, ManualNow(), ClockSeconds(), setup_.Seed));
    const double settling = std::chrono::duration<double>(now - adcSettleStart_).count();
    // The shortfall starts at 0.45 of the target and decays: right after a restart the code is
    // 0.55 of the target, and after 2 s the shortfall is about 0.061.
    const double left = 0.45 * std::exp(-settling / kAdcSettleSeconds);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<std::uint16_t> w(2);
    for (std::size_t k = 0; k < 2; ++k) {
        const double code = targets[k] * (1.0 - left) + noise(random_);
        // The noisy code is rounded and clamped to 0..65535 before it is narrowed.
        w[k] = std::uint16_t(std::clamp(std::lround(code), 0L, 65535L));
    }
    const auto codes = references_.Codes({w[0], w[1]}, fromBus);
    return {codes[0], codes[1]};
}

} // namespace kt41::sim
