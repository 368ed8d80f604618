#pragma once

#include <chrono>

namespace kt41::sim {

// Waits until `fd` has something to read or `timeout` has passed, to the
// microsecond (an answer due at the longest reply delay should not spend the
// driver's margin on the simulator's own timers). True when there is
// something to read.
bool WaitReadable(int fd, std::chrono::nanoseconds timeout);

} // namespace kt41::sim
