/*
 * Paces a simulated serial line: it turns character counts into time at a baud rate, tells when a
 * request was complete, and either sends an answer chunk by chunk at line speed or only waits the
 * answer's time. Send and AnswerTime both set lineFree_, which RequestEnd reads, so a request
 * heard while an answer is still on the line is timed from the end of that answer and its gap.
 */
#include "LinePacer.h"

#include <algorithm>
#include <thread>

namespace kt41::sim {

namespace {

constexpr double kBitsPerCharacter = 10.0;
constexpr double kFrameGap = 3.5; // characters
constexpr std::size_t kChunk = 8; // characters written at a time

} // namespace

std::chrono::nanoseconds LinePacer::Characters(std::uint32_t baud, double count) {
    // At 9600 baud one character is 10/9600 s, 1041666 ns after truncation.
    return std::chrono::nanoseconds(std::int64_t(count * kBitsPerCharacter * 1e9 / baud));
}

LinePacer::Clock::time_point LinePacer::RequestEnd(std::size_t bytes, Clock::time_point firstByte,
                                                   std::uint32_t baud) const {
    return std::max(firstByte, lineFree_) + Characters(baud, double(bytes));
}

void LinePacer::Send(std::span<const std::uint8_t> frame, std::uint32_t baud,
                     const std::function<void(std::span<const std::uint8_t>)>& write,
                     const FramePause& pause) {
    const auto start = Clock::now();
    const bool pauses = pause.After > 0 && pause.After < frame.size();
    for (std::size_t sent = 0; sent < frame.size();) {
        // The first byte goes on its own, so that it arrives one character
        // after the answer began, as on the line; no chunk runs across the
        // pause.
        std::size_t n = sent == 0 ? 1 : std::min(kChunk, frame.size() - sent);
        // A chunk before the pause is cut to end exactly at pause.After, so the pause falls
        // between two writes.
        if (pauses && sent < pause.After) {
            n = std::min(n, pause.After - sent);
        }
        const auto paused =
            pauses && sent >= pause.After ? pause.Length : std::chrono::nanoseconds(0);
        // Each chunk is written once its last character would be complete: at 9600 baud the first
        // byte at about 1.04 ms, a following chunk of 8 at about 9.4 ms.
        std::this_thread::sleep_until(start + Characters(baud, double(sent + n)) + paused);
        write(frame.subspan(sent, n));
        sent += n;
    }
    // The line counts as busy until the frame, any pause and the 3.5-character gap have passed,
    // measured from the start and not from when the writes returned.
    lineFree_ = start + Characters(baud, double(frame.size()) + kFrameGap) +
                (pauses ? pause.Length : std::chrono::nanoseconds(0));
}

void LinePacer::AnswerTime(std::size_t bytes, std::uint32_t baud) {
    const auto start = Clock::now();
    std::this_thread::sleep_until(start + Characters(baud, double(bytes)));
    lineFree_ = start + Characters(baud, double(bytes) + kFrameGap);
}

} // namespace kt41::sim
