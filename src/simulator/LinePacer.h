#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kt41::sim {

// A silence inside a frame: after its first After bytes, for Length (none
// when After is 0 or the whole frame).
struct FramePause {
    std::size_t After = 0;
    std::chrono::nanoseconds Length{0};
};

// The time frames take on a serial line at a given baud rate: 10 bits per
// character and 3.5 characters of silence after each frame. The server asks
// it when a request was complete on the line, and sends the answer paced
// character by character, in small chunks.
class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    static std::chrono::nanoseconds Characters(std::uint32_t baud, double count);

    // When a request of `bytes` bytes whose first byte arrived at `firstByte`
    // was complete on the line (and not before the line was free of the
    // previous answer).
    Clock::time_point RequestEnd(std::size_t bytes, Clock::time_point firstByte,
                                 std::uint32_t baud) const;
    // Sends an answer frame through `write`, paced at the line speed, from now,
    // with the pause inside it when one is given.
    void Send(std::span<const std::uint8_t> frame, std::uint32_t baud,
              const std::function<void(std::span<const std::uint8_t>)>& write,
              const FramePause& pause = {});
    // Waits as long as an answer of `bytes` bytes takes on the line (a gateway
    // forwards the answer once it is complete).
    void AnswerTime(std::size_t bytes, std::uint32_t baud);

private:
    Clock::time_point lineFree_{};
};

} // namespace kt41::sim
