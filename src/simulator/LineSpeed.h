#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kt41::sim {

// The speed the controller's line runs at, and its change after a write of
// MBS_speed (device parameters, w0): 0 is 9600 bit/s, 1 is 19200; another
// code is kept in the block but leaves the line as it is. The controller
// answers the write, and every request after it, at the old speed; it takes
// the new speed once the line has been quiet, no byte received, for the
// quiet time (2 s). So a configuration write finishes at the speed it began
// at, and the tool follows by staying quiet that long.
class LineSpeed {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kQuietTime{2000};

    LineSpeed(std::uint32_t baud, std::chrono::milliseconds quiet, Clock::time_point now);

    // The speed a MBS_speed code stands for; nullopt for codes other than 0, 1.
    static std::optional<std::uint32_t> OfCode(std::uint16_t code);

    // Bytes reached the line at `now` (a request for any unit, or noise); a
    // change that fell due before them is made first.
    void Heard(Clock::time_point now);
    // A device-parameters block carrying `code` was written.
    void CodeWritten(std::uint16_t code);
    // The speed at `now`, after a change that fell due.
    std::uint32_t Baud(Clock::time_point now);
    // The speed the line changes to once quiet, if a change is pending.
    std::optional<std::uint32_t> Pending() const { return pending_; }

private:
    std::uint32_t baud_;
    std::optional<std::uint32_t> pending_;
    std::chrono::milliseconds quiet_;
    Clock::time_point lastHeard_;
};

} // namespace kt41::sim
