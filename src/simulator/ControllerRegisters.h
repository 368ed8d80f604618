#pragma once

// What the simulated controller keeps in its registers and how it behaves:
// every block as words in the layout of RegisterTable.h, a clock, an hourly
// archive, a plant that the live readings come from, the valve drives of the
// manual state, the engineer's reference sources on the converters, and the
// speed of its line. It serves the Modbus server (RegisterSpace) and knows
// nothing of frames or faults. Not thread-safe: the Controller calls it under
// its lock.

#include "CivilTime.h"
#include "DemoPlant.h"
#include "LineSpeed.h"
#include "ModbusServer.h"
#include "Plant.h"
#include "PumpHours.h"
#include "ReferenceSources.h"
#include "RegisterTable.h"
#include "ValveDrives.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kt41::sim {

// The words of one archive record: the archive answer's w1..w18.
using ArchiveWords = std::array<std::uint16_t, 18>;

struct RegistersSetup {
    std::uint16_t SerialNumber = 12345;
    DemoPlant Plant = DemoPlant::Substation;
    // Field settings over the plant's, by path: {"device.MBS_speed", 1}.
    std::vector<std::pair<std::string, std::int32_t>> Settings;
    std::chrono::milliseconds SpeedChangeQuiet = LineSpeed::kQuietTime;
    int ArchiveDays = 40;
    std::uint32_t Seed = 41;
    // The clock lost its time while the power was off (a flat battery).
    bool ClockLost = false;
};

class ControllerRegisters : public RegisterSpace {
public:
    using Steady = std::chrono::steady_clock;

    // Throws std::invalid_argument for a setting whose path names no field.
    explicit ControllerRegisters(const RegistersSetup& setup);

    // RegisterSpace: the area index is the Block.
    void Read(std::size_t area, std::uint16_t offset, std::span<std::uint16_t> out) override;
    std::optional<std::uint8_t> Refuse(std::size_t area, std::uint16_t offset,
                                       std::span<const std::uint16_t> words) override;
    void Write(std::size_t area, std::uint16_t offset,
               std::span<const std::uint16_t> words) override;

    // --- blocks, for tests and the demo ---------------------------------------
    // A block's words now (not a read over the line: converter codes do not
    // settle by it).
    std::vector<std::uint16_t> Words(Block block) const;
    // Replaces a block (words.size() must be its size). Current and Adc stay
    // at these words until ResumeLive; Clock sets the clock, which keeps
    // running; ArchiveAnswer cannot be set (SetArchiveRecord). Throws
    // std::invalid_argument otherwise.
    void SetWords(Block block, std::span<const std::uint16_t> words);
    void ResumeLive(Block block);
    std::int32_t FieldValue(std::string_view path) const;
    void SetField(std::string_view path, std::int32_t value);

    ReferenceSources& References() { return references_; }

    DateTime Clock() const;
    void SetClock(const DateTime& t);
    // The record of the hour that begins at `hour`; nullopt when there is none.
    std::optional<ArchiveWords> ArchiveRecord(const DateTime& hour) const;
    // Puts a record in place of the generated one, or a gap (nullopt).
    void SetArchiveRecord(const DateTime& hour, std::optional<ArchiveWords> words);

    double ValvePosition(int contour);
    // While on, a valve drive command written starts drives that ignore their
    // hold time (the fault of a valve that does not stop).
    void SetValveCommandsRunOn(bool on) { valvesRunOn_ = on; }

    // --- the line's speed ---------------------------------------------------------
    void Heard(Steady::time_point now) { speed_.Heard(now); }
    std::uint32_t Baud(Steady::time_point now) { return speed_.Baud(now); }
    std::optional<std::uint32_t> PendingBaud() const { return speed_.Pending(); }

private:
    std::vector<std::uint16_t>& Stored(Block block) { return stored_[std::size_t(block)]; }
    const std::vector<std::uint16_t>& Stored(Block block) const {
        return stored_[std::size_t(block)];
    }
    // A block's words now; fromBus marks a read over the line.
    std::vector<std::uint16_t> Snapshot(Block block, bool fromBus);
    std::vector<std::uint16_t> Snapshot(Block block) const;
    PlantSettings Settings() const;

    // Clock (ControllerRegisters_Live.cpp).
    double ClockSeconds() const;
    std::vector<std::uint16_t> ClockWords() const;
    void SetClockSeconds(double seconds);
    // Live readings, manual state.
    std::vector<std::uint16_t> CurrentWords() const;
    std::vector<std::uint16_t> AdcWords(bool fromBus);
    void UpdateValves();
    // Counts the run hours of the pumps running now since the last update.
    void UpdatePumpHours();
    ManualInputs ManualNow() const;
    void ApplyManualModes(std::uint16_t previous);
    // Archive (ControllerRegisters_Archive.cpp).
    std::vector<std::uint16_t> ArchiveAnswerWords() const;
    std::optional<ArchiveWords> RecordAt(long long hourKey) const;
    bool Gap(long long hourKey) const;
    void PlaceArchiveGaps();

    const RegistersSetup setup_;
    std::array<std::vector<std::uint16_t>, kBlockCount> stored_;
    std::array<std::optional<std::vector<std::uint16_t>>, kBlockCount> frozen_;
    ValveDrives valves_;
    bool valvesRunOn_ = false;
    PumpHours pumpHours_;
    LineSpeed speed_;
    double clockOffset_ = 0.0; // the controller's clock minus the system clock, seconds
    Steady::time_point started_;
    std::optional<Steady::time_point> configWritten_;
    std::optional<Steady::time_point> lastAdcRead_;
    Steady::time_point adcSettleStart_;
    std::mt19937 random_;
    ReferenceSources references_;
    std::vector<std::pair<long long, long long>> gaps_; // [first, last] hour keys
    // Hours the clock was set forward over, [first, last] hour keys.
    std::vector<std::pair<long long, long long>> skippedHours_;
    // The clock lost its time at power-up and runs from 1 January 2000 until set.
    bool clockLost_ = false;
    std::map<long long, std::optional<ArchiveWords>> archiveOverrides_;
};

} // namespace kt41::sim
