/*
 * Tracks the baud rate of the line and holds a change written by code until the line has been
 * quiet for the quiet time since the last bytes were heard. Baud makes a change that fell due when
 * it is asked.
 */
#include "LineSpeed.h"

namespace kt41::sim {

LineSpeed::LineSpeed(std::uint32_t baud, std::chrono::milliseconds quiet, Clock::time_point now)
    : baud_(baud), quiet_(quiet), lastHeard_(now) {}

std::optional<std::uint32_t> LineSpeed::OfCode(std::uint16_t code) {
    switch (code) {
    case 0:
        return 9600;
    case 1:
        return 19200;
    default:
        return std::nullopt;
    }
}

void LineSpeed::Heard(Clock::time_point now) {
    // Done before lastHeard_ moves, so a gap that already reached the quiet time still switches
    // the speed.
    Baud(now);
    lastHeard_ = now;
}

void LineSpeed::CodeWritten(std::uint16_t code) {
    const auto speed = OfCode(code);
    if (speed && *speed != baud_) {
        pending_ = speed;
    } else {
        pending_.reset(); // back to the speed in force, or a code that changes nothing
    }
}

std::uint32_t LineSpeed::Baud(Clock::time_point now) {
    if (pending_ && now - lastHeard_ >= quiet_) {
        baud_ = *pending_;
        pending_.reset();
    }
    return baud_;
}

} // namespace kt41::sim
