#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

namespace kt41::sim {

// The run-hour counters of pumps 1 and 2 of contours 1 and 2 (device
// parameters w5..w8, shown again in the current data's w17..w20). A counter
// counts the time its pump runs, by the regulation or by hand: one count for
// each full hour, the part of an hour carried on to the pump's next run; at
// 65535 it stays. A write of the counters sets them and drops the parts
// carried. The time is passed in, so the rule is plain arithmetic.
class PumpHours {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kPumps = 4;

    explicit PumpHours(Clock::time_point now) : updated_(now) {}

    // The pumps in `running` ran from the last call until now: counts their
    // full hours into `counters`.
    void Advance(Clock::time_point now, const std::array<bool, kPumps>& running,
                 std::span<std::uint16_t, kPumps> counters);
    // The counters were written at `now`.
    void Written(Clock::time_point now);

private:
    std::array<Clock::duration, kPumps> carried_{};
    Clock::time_point updated_;
};

} // namespace kt41::sim
