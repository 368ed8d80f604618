/*
 * Advance adds the time since the last call to each running pump's carried part and turns every
 * full hour into a count. Written clears the carried parts.
 */
#include "PumpHours.h"

namespace kt41::sim {

void PumpHours::Advance(Clock::time_point now, const std::array<bool, kPumps>& running,
                        std::span<std::uint16_t, kPumps> counters) {
    constexpr auto kHour = std::chrono::hours(1);
    const Clock::duration ran = now > updated_ ? now - updated_ : Clock::duration(0);
    updated_ = now;
    for (std::size_t k = 0; k < kPumps; ++k) {
        if (!running[k]) {
            continue;
        }
        carried_[k] += ran;
        // For example, 50 min carried plus 80 min run gives two counts, with 10 min carried on.
        while (carried_[k] >= kHour) {
            carried_[k] -= kHour;
            if (counters[k] < 0xFFFF) {
                ++counters[k];
            }
        }
    }
}

void PumpHours::Written(Clock::time_point now) {
    carried_ = {};
    updated_ = now;
}

} // namespace kt41::sim
