/*
 * Waits with ppoll against a deadline fixed on entry, looping after early or interrupted returns
 * until input arrives or the deadline passes.
 */
#include "WaitReadable.h"

#include <algorithm>
#include <ctime>
#include <poll.h>

namespace kt41::sim {

bool WaitReadable(int fd, std::chrono::nanoseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + timeout;
    for (;;) {
        const auto left = std::max(until - Clock::now(), Clock::duration{0});
        // Rounding up makes 1.5 µs left a 2 µs wait, never 1, so no wait ends short of the
        // deadline.
        const auto us = std::chrono::ceil<std::chrono::microseconds>(left).count();
        const timespec wait{time_t(us / 1000000), long(us % 1000000) * 1000};
        pollfd p{fd, POLLIN, 0};
        if (::ppoll(&p, 1, &wait, nullptr) > 0) {
            return true;
        }
        if (Clock::now() >= until) {
            return false;
        }
    }
}

} // namespace kt41::sim
