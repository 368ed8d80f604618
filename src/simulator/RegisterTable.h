#pragma once

// The controller's registers as docs/protocol.md lays them out, written down
// here a second time and on purpose: the simulator is a controller built from
// that page, not a mirror of the tool. Nothing here is taken from the tool's
// register map or its codecs; where the two disagree, a test sees it.
//
//   blocks  name, first register, count and write rule of every block
//           ("Register map" and "Access rules" of the page)
//   fields  where each named value of a block lives: its word, its bits and
//           whether it is signed ("The words of each block")
//
// Fields are named as the page names them. A run of equal fields is one entry
// with a count: "Tout" at w2, eight of them, is Tout1..Tout8 at w2..w9. Tests
// and the demo plant seed and inspect the simulated controller by these names
// ("contour1.PK", "thermometers.Func6"); the plant reads its settings by them.

#include "ModbusServer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace kt41::sim {

enum class Block : std::uint8_t {
    General,        // 0x0000 x 256, the service panel's registers
    Identity,       // 0x0100 x 23
    ContourTable,   // 0x0200 x 8
    Contour1,       // 0x0300 x 120
    Contour2,       // 0x0400 x 120
    Contour3,       // 0x0500 x 21
    Contour4,       // 0x0600 x 21
    Thermometers,   // 0x0700 x 12
    AnalogInputs,   // 0x0710 x 12
    Device,         // 0x0800 x 23
    Calibration,    // 0x0900 x 5
    Manual,         // 0x0A00 x 12
    ValveCommand,   // 0x0A10 x 10
    Current,        // 0x0B00 x 21
    Adc,            // 0x0B20 x 2
    Clock,          // 0x0C00 x 6
    ArchiveRequest, // 0x0D00 x 4
    ArchiveAnswer,  // 0x0D10 x 19
};
inline constexpr std::size_t kBlockCount = 18;

// The word layouts; contours 1 and 2 share one, contours 3 and 4 another.
enum class Layout : std::uint8_t {
    General,
    Identity,
    ContourTable,
    FullContour,
    ReducedContour,
    Thermometers,
    AnalogInputs,
    Device,
    Calibration,
    Manual,
    ValveCommand,
    Current,
    Adc,
    Clock,
    ArchiveRequest,
    ArchiveAnswer,
};

struct BlockEntry {
    Block Id;
    std::string_view Name; // as in a field path: "contour1"
    Layout Words;
    std::uint16_t First;
    std::uint16_t Count;
    WriteRule Writes;
    std::uint16_t Writable; // words writable from the first
};

inline constexpr std::array<BlockEntry, kBlockCount> kBlocks{{
    {Block::General, "general", Layout::General, 0x0000, 256, WriteRule::AnyRun, 256},
    {Block::Identity, "identity", Layout::Identity, 0x0100, 23, WriteRule::None, 0},
    {Block::ContourTable, "contours", Layout::ContourTable, 0x0200, 8, WriteRule::WholeArea, 8},
    {Block::Contour1, "contour1", Layout::FullContour, 0x0300, 120, WriteRule::WholeArea, 120},
    {Block::Contour2, "contour2", Layout::FullContour, 0x0400, 120, WriteRule::WholeArea, 120},
    {Block::Contour3, "contour3", Layout::ReducedContour, 0x0500, 21, WriteRule::WholeArea, 21},
    {Block::Contour4, "contour4", Layout::ReducedContour, 0x0600, 21, WriteRule::WholeArea, 21},
    {Block::Thermometers, "thermometers", Layout::Thermometers, 0x0700, 12, WriteRule::WholeArea,
     12},
    {Block::AnalogInputs, "analog", Layout::AnalogInputs, 0x0710, 12, WriteRule::WholeArea, 12},
    {Block::Device, "device", Layout::Device, 0x0800, 23, WriteRule::WholeArea, 23},
    {Block::Calibration, "calibration", Layout::Calibration, 0x0900, 5, WriteRule::WholeArea, 5},
    // The modes, pump switches and analog outputs (w0..w6) take writes of any
    // run; the valve commands in force after them only report.
    {Block::Manual, "manual", Layout::Manual, 0x0A00, 12, WriteRule::AnyRun, 7},
    {Block::ValveCommand, "valve", Layout::ValveCommand, 0x0A10, 10, WriteRule::WholeArea, 10},
    {Block::Current, "current", Layout::Current, 0x0B00, 21, WriteRule::None, 0},
    {Block::Adc, "adc", Layout::Adc, 0x0B20, 2, WriteRule::None, 0},
    {Block::Clock, "clock", Layout::Clock, 0x0C00, 6, WriteRule::WholeArea, 6},
    {Block::ArchiveRequest, "archive-request", Layout::ArchiveRequest, 0x0D00, 4,
     WriteRule::WholeArea, 4},
    {Block::ArchiveAnswer, "archive-answer", Layout::ArchiveAnswer, 0x0D10, 19, WriteRule::None, 0},
}};

constexpr const BlockEntry& EntryOf(Block block) {
    return kBlocks[std::size_t(block)];
}
std::optional<Block> BlockNamed(std::string_view name);
// The block that holds `address`, or nullopt outside the map.
std::optional<Block> BlockAt(std::uint16_t address);

// One entry of the field table: a field, or a run of Count equal fields
// Stride words apart, numbered from FirstIndex.
struct FieldEntry {
    Layout Of;
    std::string_view Name;
    std::uint16_t Word;
    std::uint8_t Shift = 0; // the field's lowest bit
    std::uint8_t Bits = 16;
    bool Signed = false;
    std::uint8_t Count = 1;
    std::uint8_t Stride = 1;
    std::uint8_t FirstIndex = 1;
};

// Where one value lives in its block's words.
struct Field {
    std::uint16_t Word = 0;
    std::uint8_t Shift = 0;
    std::uint8_t Bits = 16;
    bool Signed = false;

    constexpr std::uint16_t Mask() const {
        return std::uint16_t((Bits >= 16 ? 0xFFFFu : ((1u << Bits) - 1u)) << Shift);
    }
    // The value in `words`: a signed field as signed, others as unsigned.
    constexpr std::int32_t Get(std::span<const std::uint16_t> words) const {
        const std::uint16_t raw = std::uint16_t((words[Word] & Mask()) >> Shift);
        return Signed ? std::int32_t(std::int16_t(raw)) : std::int32_t(raw);
    }
    // Puts the value's low bits into the field, the word's other bits kept.
    constexpr void Set(std::span<std::uint16_t> words, std::int32_t value) const {
        const std::uint16_t bits = std::uint16_t((std::uint32_t(value) << Shift) & Mask());
        words[Word] = std::uint16_t((words[Word] & ~Mask()) | bits);
    }
};

namespace layout {

constexpr FieldEntry U16(Layout l, std::string_view name, std::uint16_t word) {
    return {l, name, word};
}
constexpr FieldEntry S16(Layout l, std::string_view name, std::uint16_t word) {
    return {l, name, word, 0, 16, true};
}
// The low byte of a word; the high byte is 0.
constexpr FieldEntry U8(Layout l, std::string_view name, std::uint16_t word) {
    return {l, name, word, 0, 8};
}
constexpr FieldEntry Bits(Layout l, std::string_view name, std::uint16_t word, std::uint8_t shift,
                          std::uint8_t bits) {
    return {l, name, word, shift, bits};
}
constexpr FieldEntry Run(FieldEntry first, std::uint8_t count, std::uint8_t stride = 1,
                         std::uint8_t firstIndex = 1) {
    first.Count = count;
    first.Stride = stride;
    first.FirstIndex = firstIndex;
    return first;
}

using enum Layout;

inline constexpr FieldEntry kFields[] = {
    // Identity (0x0100).
    U16(Identity, "Model", 0),
    U16(Identity, "SerialNumber", 1),
    U16(Identity, "Version", 2), // low byte the major number, high byte the minor
    U16(Identity, "Manufact_date", 3),

    // Contour table (0x0200): type and control output of contours 1..4.
    Run(U8(ContourTable, "ContourType", 0), 4),
    Run(U8(ContourTable, "ConturCtrlMode", 4), 4),

    // Full contour block (contours 1 and 2).
    U16(FullContour, "dT_low", 0),
    U8(FullContour, "RegulateMode", 1),
    Run(S16(FullContour, "Tout", 2), 8),
    Run(S16(FullContour, "Tin", 10), 8),
    Run(S16(FullContour, "Tback", 18), 8),
    U16(FullContour, "Qt_Points", 26),
    S16(FullContour, "T_alarm_max", 27),
    S16(FullContour, "T_alarm_min", 28),
    U16(FullContour, "VLV_Max_Up", 29),
    U16(FullContour, "VLV_Max_Down", 30),
    U8(FullContour, "VLV_Condition", 31),
    U8(FullContour, "BC_corr_ON", 32),
    S16(FullContour, "dBC_High", 33),
    S16(FullContour, "dBC_Low", 34),
    U16(FullContour, "P_alarm_max", 35),
    U16(FullContour, "P_alarm_min", 36),
    U16(FullContour, "PK", 37),
    U16(FullContour, "DK", 38),
    U16(FullContour, "Cycle", 39),
    U16(FullContour, "Week_ON_Tlow", 40),
    // Sunday first, four points a day: Calendar_Tlow1..4 are Sunday's.
    Run(U16(FullContour, "Calendar_Tlow", 41), 28),
    Bits(FullContour, "Pump_ON", 69, 0, 1),
    Bits(FullContour, "Pump_SensProtect", 69, 1, 1),
    Bits(FullContour, "Pump_SensWork", 69, 2, 1),
    Bits(FullContour, "Pump_AVR", 69, 3, 1),
    Bits(FullContour, "Pump_VarWork", 69, 4, 1),
    Bits(FullContour, "Pump_Main", 69, 5, 1),
    U16(FullContour, "Pump_DelayOn", 70),
    U16(FullContour, "Pump_TimeSensWork", 71),
    U8(FullContour, "Pump_Reset", 72),
    U16(FullContour, "Pump_PeriodReset", 73),
    U16(FullContour, "Tnorm", 74),
    U16(FullContour, "Tlow", 75),
    U16(FullContour, "Tbc", 76),
    U16(FullContour, "Tmin", 77),
    U16(FullContour, "Week_ON_Pump", 78),
    Run(U16(FullContour, "Calendar_Pump", 79), 28),
    U8(FullContour, "FeedMode", 107),
    U8(FullContour, "FeedReset", 108),
    U16(FullContour, "VLV_pause", 109),
    U16(FullContour, "PMP_timeout", 110),
    U16(FullContour, "DavHigh_Feed1", 111),
    U16(FullContour, "DavLow_Feed1", 112),
    U16(FullContour, "DavHigh_Feed2", 113),
    U16(FullContour, "DavLow_Feed2", 114),
    U16(FullContour, "RP_diff", 115),
    S16(FullContour, "T_action", 116),
    U16(FullContour, "RP_diff_max", 117),

    // Reduced contour block (contours 3 and 4).
    Bits(ReducedContour, "Pump_ON", 0, 0, 1),
    Bits(ReducedContour, "Pump_SensProtect", 0, 1, 1),
    Bits(ReducedContour, "Pump_SensWork", 0, 2, 1),
    Bits(ReducedContour, "Pump_AVR", 0, 3, 1),
    Bits(ReducedContour, "Pump_VarWork", 0, 4, 1),
    Bits(ReducedContour, "Pump_Main", 0, 5, 1),
    U16(ReducedContour, "Pump_DelayOn", 1),
    U16(ReducedContour, "Pump_TimeSensWork", 2),
    U8(ReducedContour, "Pump_Reset", 3),
    U16(ReducedContour, "Pump_PeriodReset", 4),
    U8(ReducedContour, "FeedMode", 5),
    U8(ReducedContour, "FeedReset", 6),
    U16(ReducedContour, "VLV_pause", 7),
    U16(ReducedContour, "PMP_timeout", 8),
    U16(ReducedContour, "DavHigh_Feed1", 9),
    U16(ReducedContour, "DavLow_Feed1", 10),
    U16(ReducedContour, "DavHigh_Feed2", 11),
    U16(ReducedContour, "DavLow_Feed2", 12),
    U16(ReducedContour, "P_alarm_max", 13),
    U16(ReducedContour, "P_alarm_min", 14),
    U16(ReducedContour, "PK", 15),
    U16(ReducedContour, "DK", 16),
    U16(ReducedContour, "Cycle", 17),
    U16(ReducedContour, "RP_diff", 18),
    S16(ReducedContour, "T_action", 19),
    U16(ReducedContour, "RP_diff_max", 20),

    // Thermometer inputs T1..T6 (0x0700): two words each.
    Run(U8(Thermometers, "Contour", 0), 6, 2),
    Run(Bits(Thermometers, "Func", 1, 0, 4), 6, 2),
    Run(Bits(Thermometers, "Alarm", 1, 4, 4), 6, 2),

    // 4-20 mA inputs P1..P4 (0x0710).
    Run(U8(AnalogInputs, "Contour", 0), 4, 2),
    Run(Bits(AnalogInputs, "Func", 1, 0, 4), 4, 2),
    Run(Bits(AnalogInputs, "Alarm", 1, 4, 4), 4, 2),
    Run(U16(AnalogInputs, "MaxVal", 8), 4),

    // Device parameters (0x0800).
    U16(Device, "MBS_speed", 0),
    Run(U16(Device, "VLV_stroke", 1), 4),
    U16(Device, "PMP1_time_1", 5),
    U16(Device, "PMP2_time_1", 6),
    U16(Device, "PMP1_time_2", 7),
    U16(Device, "PMP2_time_2", 8),
    Run(U16(Device, "NO_M", 13), 8),
    Run(U16(Device, "NO_MP", 21), 2),

    // Calibration (0x0900).
    U16(Calibration, "K_TERM_1", 0),
    U16(Calibration, "K_TERM_2", 1),
    U8(Calibration, "Type_T", 2),
    U16(Calibration, "K_P1", 3),
    U16(Calibration, "K_P2", 4),

    // Manual state (0x0A00).
    Bits(Manual, "ManualMode1", 0, 0, 1),
    Bits(Manual, "ManualMode2", 0, 1, 1),
    Bits(Manual, "ManualMode3", 0, 2, 1),
    Bits(Manual, "ManualMode4", 0, 3, 1),
    Run(U8(Manual, "PumpSwitch", 1), 4),
    Run(U16(Manual, "AnalogOut", 5), 2),
    Run(U8(Manual, "ValveCommand", 8), 4),

    // Valve drive command (0x0A10).
    U16(ValveCommand, "HoldTime", 0),
    Run(U16(ValveCommand, "Command", 1), 4),

    // Current data (0x0B00); event words are numbered 0..3.
    Run(U16(Current, "Events", 0), 4, 1, 0),
    Run(S16(Current, "T", 4), 6),
    Run(S16(Current, "SetPoint", 10), 2),
    Run(U16(Current, "P", 12), 4),
    U16(Current, "Sensors", 16),
    Run(U16(Current, "PumpHours", 17), 4),

    // Converter codes (0x0B20).
    U16(Adc, "TemperatureCode", 0),
    U16(Adc, "PressureCode", 1),

    // Clock (0x0C00).
    U16(Clock, "Year", 0),
    U16(Clock, "Month", 1),
    U16(Clock, "Day", 2),
    U16(Clock, "Hour", 3),
    U16(Clock, "Minute", 4),
    U16(Clock, "Second", 5),

    // Archive request (0x0D00) and answer (0x0D10).
    U16(ArchiveRequest, "Year", 0),
    U16(ArchiveRequest, "Month", 1),
    U16(ArchiveRequest, "Day", 2),
    U16(ArchiveRequest, "Hour", 3),
    U16(ArchiveAnswer, "Found", 0),
    Bits(ArchiveAnswer, "Month", 1, 8, 8),
    Bits(ArchiveAnswer, "Year", 1, 0, 8), // two digits
    Bits(ArchiveAnswer, "Hour", 2, 8, 8),
    Bits(ArchiveAnswer, "Day", 2, 0, 8),
    Run(S16(ArchiveAnswer, "T", 3), 6),
    Run(S16(ArchiveAnswer, "SetPoint", 9), 2),
    Run(U16(ArchiveAnswer, "P", 11), 4),
    Run(U16(ArchiveAnswer, "Events", 15), 4, 1, 0),
};

} // namespace layout

// Every entry of the field table.
constexpr std::span<const FieldEntry> Fields() {
    return layout::kFields;
}

// The field `name` of a layout; for a run, its field number `index` ("Tout",
// 3). Throws std::out_of_range when there is none, which in a constant
// expression stops the build.
constexpr Field FieldOf(Layout of, std::string_view name, int index = 0) {
    for (const FieldEntry& f : layout::kFields) {
        if (f.Of != of || f.Name != name) {
            continue;
        }
        const int k = f.Count == 1 && index == 0 ? 0 : index - f.FirstIndex;
        if (k < 0 || k >= f.Count) {
            break;
        }
        return {std::uint16_t(f.Word + k * f.Stride), f.Shift, f.Bits, f.Signed};
    }
    throw std::out_of_range("no such field");
}

// A field by its name with the number of a run's field appended ("Tout3",
// "PK", "NO_M5", "Events0"), or nullopt.
std::optional<Field> FindField(Layout of, std::string_view name);

// A field path: the block's name, a point, the field's name ("contour1.PK").
struct FieldPath {
    Block In;
    Field At;
};
std::optional<FieldPath> FindPath(std::string_view path);

} // namespace kt41::sim
