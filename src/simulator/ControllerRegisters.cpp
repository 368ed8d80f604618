// The blocks of the simulated controller and what a write of each one does.
#include "ControllerRegisters.h"

#include "modbus/Standard.h"

#include <algorithm>
#include <stdexcept>

namespace kt41::sim {

namespace {

// The archive can be asked about any date, the clock only set within its
// two-digit years.
constexpr int kArchiveFirstYear = 1900;
constexpr int kArchiveLastYear = 9999;

// The blocks whose write changes the configuration the controller runs on.
bool IsConfiguration(Block block) {
    switch (block) {
    case Block::ContourTable:
    case Block::Contour1:
    case Block::Contour2:
    case Block::Contour3:
    case Block::Contour4:
    case Block::Thermometers:
    case Block::AnalogInputs:
    case Block::Device:
    case Block::Calibration:
        return true;
    default:
        return false;
    }
}

DateTime ClockOf(std::span<const std::uint16_t> w) {
    return {w[0], w[1], w[2], w[3], w[4], w[5]};
}

// A word of the manual state the controller can carry out: mode bits of the
// four contours only (w0), a pump switched off or on (w1..w4), an output
// current of 4.0..20.0 mA or the word the output holds now (w5, w6).
bool ValidManualWord(std::uint16_t word, std::uint16_t value, std::uint16_t held) {
    constexpr std::uint16_t kLowestOutput = 40;
    constexpr std::uint16_t kHighestOutput = 200;
    const Field modes = FieldOf(Layout::Manual, "ManualMode1");
    if (word == modes.Word) {
        return (value & ~0x000Fu) == 0;
    }
    for (int n = 1; n <= 4; ++n) {
        if (word == FieldOf(Layout::Manual, "PumpSwitch", n).Word) {
            return value <= 1;
        }
    }
    for (int n = 1; n <= 2; ++n) {
        if (word == FieldOf(Layout::Manual, "AnalogOut", n).Word) {
            return (value >= kLowestOutput && value <= kHighestOutput) || value == held;
        }
    }
    return true;
}

} // namespace

ControllerRegisters::ControllerRegisters(const RegistersSetup& setup)
    : setup_(setup), valves_(Steady::now()), pumpHours_(Steady::now()),
      speed_(9600, setup.SpeedChangeQuiet, Steady::now()), random_(setup.Seed),
      references_(setup.Seed + 1) {
    for (const BlockEntry& b : kBlocks) {
        Stored(b.Id).assign(b.Count, 0);
    }
    const auto set = [this](std::string_view path, std::int32_t value) { SetField(path, value); };
    SeedDemoPlant(setup.Plant, set);
    Stored(Block::Identity)[FieldOf(Layout::Identity, "SerialNumber").Word] = setup.SerialNumber;
    // Outputs at 4.0 mA after power-up, unless the settings make this a
    // controller that leaves them at 0 until first written.
    Stored(Block::Manual)[FieldOf(Layout::Manual, "AnalogOut", 1).Word] = 40;
    Stored(Block::Manual)[FieldOf(Layout::Manual, "AnalogOut", 2).Word] = 40;
    for (const auto& [path, value] : setup.Settings) {
        SetField(path, value);
    }

    started_ = Steady::now();
    // The line starts at the speed the device parameters name.
    const auto baud =
        LineSpeed::OfCode(std::uint16_t(FieldValue("device.MBS_speed"))).value_or(9600);
    speed_ = LineSpeed(baud, setup.SpeedChangeQuiet, started_);
    valves_ = ValveDrives(started_);
    pumpHours_ = PumpHours(started_);
    adcSettleStart_ = started_;
    clockOffset_ = LocalOffsetSeconds();
    if (setup.ClockLost) {
        // It starts from the first moment it can hold and says so.
        clockOffset_ = SecondsOf(DateTime{kClockFirstYear, 1, 1, 0, 0, 0}) - SystemSeconds();
        clockLost_ = true;
    }
    PlaceArchiveGaps();
}

// --- the Modbus server's view ------------------------------------------------------

void ControllerRegisters::Read(std::size_t area, std::uint16_t offset,
                               std::span<std::uint16_t> out) {
    // A read sees the drives and the counters as they are now.
    UpdateValves();
    UpdatePumpHours();
    const std::vector<std::uint16_t> words = Snapshot(Block(area), true);
    std::copy(words.begin() + offset, words.begin() + offset + long(out.size()), out.begin());
}

std::optional<std::uint8_t> ControllerRegisters::Refuse(std::size_t area, std::uint16_t offset,
                                                        std::span<const std::uint16_t> words) {
    // The clock, the archive request and the manual state are values the
    // controller acts on itself, and refuses when it cannot; configuration
    // words are stored as sent.
    const Block block = Block(area);
    if (block == Block::Manual) {
        const std::vector<std::uint16_t>& held = Stored(Block::Manual);
        for (std::size_t k = 0; k < words.size() && offset + k < held.size(); ++k) {
            if (!ValidManualWord(std::uint16_t(offset + k), words[k], held[offset + k])) {
                return modbus::kIllegalDataValue;
            }
        }
    }
    if (block == Block::Clock && offset == 0 && words.size() == 6 && !ValidCivil(ClockOf(words))) {
        return modbus::kIllegalDataValue;
    }
    if (block == Block::ArchiveRequest && offset == 0 && words.size() == 4 &&
        !ValidCivil(RequestedHour(words), kArchiveFirstYear, kArchiveLastYear)) {
        return modbus::kIllegalDataValue;
    }
    return std::nullopt;
}

void ControllerRegisters::Write(std::size_t area, std::uint16_t offset,
                                std::span<const std::uint16_t> words) {
    const Block block = Block(area);
    UpdateValves();
    UpdatePumpHours();
    switch (block) {
    case Block::Clock:
        SetClockSeconds(SecondsOf(ClockOf(words)));
        return;
    case Block::Manual: {
        auto& stored = Stored(Block::Manual);
        const std::uint16_t previous = stored[0];
        std::copy(words.begin(), words.end(), stored.begin() + offset);
        ApplyManualModes(previous);
        return;
    }
    case Block::ValveCommand:
        std::copy(words.begin(), words.end(), Stored(block).begin() + offset);
        valves_.Command(Stored(block), Stored(Block::Manual)[0], Steady::now(), valvesRunOn_);
        return;
    default:
        std::copy(words.begin(), words.end(), Stored(block).begin() + offset);
        break;
    }
    if (IsConfiguration(block)) {
        configWritten_ = Steady::now();
    }
    if (block == Block::Device) {
        speed_.CodeWritten(std::uint16_t(FieldValue("device.MBS_speed")));
        pumpHours_.Written(Steady::now());
    }
}

// --- blocks ----------------------------------------------------------------------------

std::vector<std::uint16_t> ControllerRegisters::Snapshot(Block block, bool fromBus) {
    if (frozen_[std::size_t(block)]) {
        return *frozen_[std::size_t(block)];
    }
    if (block == Block::Adc) {
        return AdcWords(fromBus);
    }
    return Snapshot(block);
}

std::vector<std::uint16_t> ControllerRegisters::Snapshot(Block block) const {
    if (frozen_[std::size_t(block)]) {
        return *frozen_[std::size_t(block)];
    }
    switch (block) {
    case Block::Current:
        return CurrentWords();
    case Block::Clock:
        return ClockWords();
    case Block::ArchiveAnswer:
        return ArchiveAnswerWords();
    case Block::Manual: {
        std::vector<std::uint16_t> words = Stored(block);
        for (int n = 1; n <= 4; ++n) {
            FieldOf(Layout::Manual, "ValveCommand", n)
                .Set(words, valves_.CommandOf(std::size_t(n - 1)));
        }
        return words;
    }
    default:
        return Stored(block);
    }
}

std::vector<std::uint16_t> ControllerRegisters::Words(Block block) const {
    if (block == Block::Adc && !frozen_[std::size_t(block)]) {
        // Without settling or noise: the converter codes the plant gives now.
        const auto targets =
            AdcTargets(Settings(), ReadPlant(Settings(), ManualNow(), ClockSeconds(), setup_.Seed));
        return {std::uint16_t(std::lround(targets[0])), std::uint16_t(std::lround(targets[1]))};
    }
    return Snapshot(block);
}

void ControllerRegisters::SetWords(Block block, std::span<const std::uint16_t> words) {
    if (words.size() != EntryOf(block).Count) {
        throw std::invalid_argument("block size mismatch");
    }
    const std::vector<std::uint16_t> w(words.begin(), words.end());
    switch (block) {
    case Block::Current:
    case Block::Adc:
        frozen_[std::size_t(block)] = w;
        break;
    case Block::Clock:
        if (!ValidCivil(ClockOf(w))) {
            throw std::invalid_argument("not a valid date and time");
        }
        SetClockSeconds(SecondsOf(ClockOf(w)));
        break;
    case Block::ArchiveAnswer:
        throw std::invalid_argument("the archive answer follows the request");
    case Block::Manual:
        std::copy(w.begin(), w.begin() + EntryOf(block).Writable, Stored(block).begin());
        valves_.SetCommands(std::span(w).subspan(8, 4));
        break;
    default:
        Stored(block) = w;
        break;
    }
}

void ControllerRegisters::ResumeLive(Block block) {
    frozen_[std::size_t(block)].reset();
}

std::int32_t ControllerRegisters::FieldValue(std::string_view path) const {
    const auto field = FindPath(path);
    if (!field) {
        throw std::invalid_argument("no field " + std::string(path));
    }
    return field->At.Get(Snapshot(field->In));
}

void ControllerRegisters::SetField(std::string_view path, std::int32_t value) {
    const auto field = FindPath(path);
    if (!field) {
        throw std::invalid_argument("no field " + std::string(path));
    }
    std::vector<std::uint16_t> words = Snapshot(field->In);
    field->At.Set(words, value);
    SetWords(field->In, words);
}

PlantSettings ControllerRegisters::Settings() const {
    return {Stored(Block::ContourTable),
            {Stored(Block::Contour1), Stored(Block::Contour2), Stored(Block::Contour3),
             Stored(Block::Contour4)},
            Stored(Block::Thermometers),
            Stored(Block::AnalogInputs),
            Stored(Block::Calibration)};
}

} // namespace kt41::sim
