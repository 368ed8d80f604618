/*
 * Counts one calibration point through its phases: Start resets it to stabilising, and each Tick
 * either closes it on a failed read, counts the settle ticks down, or stores one code of the
 * chosen channel until the samples are full.
 */
#include "CodeMonitor.h"

#include <algorithm>

namespace kt41::service {

void CodeMonitor::Start(int channel, std::size_t count) {
    state_ = Stabilising;
    // Any channel number other than Pressure is taken as Temperature.
    channel_ = channel == Pressure ? Pressure : Temperature;
    countdown_ = kSettleTicks;
    taken_ = 0;
    latest_.reset();
    samples_.assign(std::max<std::size_t>(count, 1), 0.0);
}

CodeMonitor::State CodeMonitor::Tick(std::optional<std::array<std::uint16_t, 2>> codes) {
    if (state_ != Stabilising && state_ != Measuring) {
        return state_;
    }
    if (!codes) {
        state_ = Closed;
        return state_;
    }
    if (state_ == Stabilising) {
        // The fifth settle tick switches to measuring; its codes are not kept.
        if (--countdown_ == 0) {
            countdown_ = int(samples_.size());
            state_ = Measuring;
        }
        return state_;
    }
    const std::uint16_t x = (*codes)[channel_ == Pressure ? 1 : 0];
    latest_ = x;
    // Countdown runs from the sample count down to 1, so indexes fill from the last to 0.
    samples_[std::size_t(countdown_ - 1)] = x;
    ++taken_;
    if (--countdown_ == 0) {
        state_ = Finished;
    }
    return state_;
}

void CodeMonitor::Cancel() {
    // A finished monitor keeps its state so its samples stay usable.
    if (state_ != Finished) {
        state_ = Closed;
    }
}

} // namespace kt41::service
