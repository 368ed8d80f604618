#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The controller's wall clock as the check counts with it: a moment is a
// std::chrono::sys_seconds of local wall time (the controller knows no time
// zone), turned into the words of the clock block and of the archive.

namespace kt41::conform {

using WallTime = std::chrono::sys_seconds;

// The clock block's words (year, month, day, hour, minute, second) when they
// are a valid date and time; years 2000..2099 only, as the clock keeps them.
std::optional<WallTime> ClockTime(std::span<const std::uint16_t> words);
// The clock block's words of a moment.
std::vector<std::uint16_t> ClockWords(WallTime t);
// The archive request for the hour that contains t: year, month, day, hour.
std::vector<std::uint16_t> HourRequest(WallTime t);
// A record's stamp of that hour, the archive answer's w1 and w2: month in the
// high byte and two-digit year in the low one, then hour and day.
std::array<std::uint16_t, 2> RecordStamp(WallTime t);

} // namespace kt41::conform
