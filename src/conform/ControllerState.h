#pragma once

#include "Blocks.h"
#include "CivilClock.h"
#include "Wire.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kt41::conform {

// What the check changes in a controller, read before it starts, and put
// back afterwards word for word: the general-purpose registers, every
// configuration block, the manual state and the clock (which goes back to the
// time it would show had it not been set). Manual mode is left off.
class ControllerState {
public:
    using Steady = std::chrono::steady_clock;

    // Reads it all, with the identity; what failed ("контур 1: нет ответа"),
    // or nothing when every read came.
    std::optional<std::string> Take(Wire& wire);
    // Writes it back and reads it again; the blocks that did not come back as
    // they were, each with what was seen. Empty when all did.
    std::vector<std::string> Restore(Wire& wire) const;

    // A block's words as read (the general registers, the configuration
    // blocks, the identity, the manual state, the clock).
    const std::vector<std::uint16_t>& Words(const BlockSpan& block) const;
    std::uint16_t SerialNumber() const { return Words(kIdentity)[1]; }
    std::uint16_t SpeedCode() const { return Words(kDevice)[0]; }
    // The controller's own time at `at`, by its clock as read; nothing when
    // the clock read gave no valid date and time.
    std::optional<WallTime> ClockAt(Steady::time_point at) const;

private:
    std::map<std::uint16_t, std::vector<std::uint16_t>> words_; // by first register
    Steady::time_point clockRead_{};
};

// Reads a block of any size in runs the function allows; nothing when a run
// failed, with what was seen in *seen.
std::optional<std::vector<std::uint16_t>> ReadBlock(Wire& wire, const BlockSpan& block,
                                                    std::string* seen);
// Writes a block of any size in runs the function allows; what was seen when
// a run failed, else empty.
std::string WriteBlock(Wire& wire, const BlockSpan& block, std::span<const std::uint16_t> words);

} // namespace kt41::conform
