#pragma once

#include "LinePacer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>

namespace kt41::sim {

class Controller;

// Serves Modbus RTU requests on a descriptor (a pseudo-terminal master or a
// serial device) on a thread of its own, until destroyed. A frame is taken
// only at the line speed of the controller it is for: on a pseudo-terminal
// the speed is the one the client set on its end (the two ends share it),
// on a serial device the server keeps the device at the speed of the
// controller it serves, so what arrives at another speed is garbage and
// fails its checksum, as on a real line. Requests for other units are
// ignored, bad frames dropped, and the answer is delayed, damaged or paced as
// the controller's Reply says. The descriptor stays the caller's.
class RtuServer {
public:
    enum class LineSide {
        PseudoTerminal, // the client sets the speed of the line
        Device,         // the server sets it to the controller's
    };

    RtuServer(Controller& controller, int fd, LineSide side);
    ~RtuServer();
    RtuServer(const RtuServer&) = delete;
    RtuServer& operator=(const RtuServer&) = delete;

private:
    using Clock = LinePacer::Clock;

    void Run();
    // The speed the latest frame came at; 0 when it cannot be told.
    std::uint32_t SenderBaud();
    // Serial device: follows the controller onto a new speed.
    void FollowControllerSpeed();
    void Answer(std::span<const std::uint8_t> frame, Clock::time_point firstByte,
                Clock::time_point lastByte);
    void WriteAll(std::span<const std::uint8_t> bytes);
    bool WaitForStop(std::chrono::nanoseconds timeout); // true when asked to stop

    Controller& controller_;
    int fd_;
    LineSide side_;
    std::uint32_t deviceBaud_ = 0;
    int wake_[2] = {-1, -1};
    LinePacer pacer_;
    std::thread thread_;
};

} // namespace kt41::sim
