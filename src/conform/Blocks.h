#pragma once

#include <cstdint>
#include <string_view>

namespace kt41::conform {

// The blocks of docs/protocol.md's register map, written down here once more:
// the check holds a controller to the page, not to the tool's own map.
struct BlockSpan {
    std::string_view Name; // as a report names it
    std::uint16_t First;
    std::uint16_t Count;
};

inline constexpr BlockSpan kGeneral{"регистры общего назначения", 0x0000, 256};
inline constexpr BlockSpan kIdentity{"паспорт", 0x0100, 23};
inline constexpr BlockSpan kContourTable{"таблица контуров", 0x0200, 8};
inline constexpr BlockSpan kContour1{"контур 1", 0x0300, 120};
inline constexpr BlockSpan kContour2{"контур 2", 0x0400, 120};
inline constexpr BlockSpan kContour3{"контур 3", 0x0500, 21};
inline constexpr BlockSpan kContour4{"контур 4", 0x0600, 21};
inline constexpr BlockSpan kThermometers{"входы термометров", 0x0700, 12};
inline constexpr BlockSpan kAnalogInputs{"входы 4-20 мА", 0x0710, 12};
inline constexpr BlockSpan kDevice{"параметры прибора", 0x0800, 23};
inline constexpr BlockSpan kCalibration{"калибровка", 0x0900, 5};
inline constexpr BlockSpan kManual{"ручное управление", 0x0A00, 12};
inline constexpr BlockSpan kValve{"команда привода клапана", 0x0A10, 10};
inline constexpr BlockSpan kCurrent{"текущие данные", 0x0B00, 21};
inline constexpr BlockSpan kAdc{"коды АЦП", 0x0B20, 2};
inline constexpr BlockSpan kClock{"часы", 0x0C00, 6};
inline constexpr BlockSpan kArchiveRequest{"запрос архива", 0x0D00, 4};
inline constexpr BlockSpan kArchiveAnswer{"ответ архива", 0x0D10, 19};

// The manual state's writable words (w0..w6): modes, pump switches, outputs.
inline constexpr std::uint16_t kManualWritable = 7;

} // namespace kt41::conform
