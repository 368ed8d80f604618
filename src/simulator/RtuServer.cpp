#include "RtuServer.h"

#include "Controller.h"
#include "SerialSpeed.h"
#include "WaitReadable.h"

#include "modbus/Frames.h"
#include "modbus/Standard.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace kt41::sim {

namespace {

using namespace std::chrono_literals;

// A request of a function whose frame length is not known from its bytes ends
// when the line has been quiet this long (far more than 3.5 characters at
// any speed the controller runs at); after a bad CRC the input is dropped
// until the line has been that quiet.
constexpr auto kResyncSilence = 20ms;
// An incomplete frame is dropped when nothing more arrives for this long.
constexpr auto kStalledFrame = 500ms;
constexpr double kFrameGap = 3.5; // characters
// What a noisy line brings: no unit or function code starts a frame with it.
constexpr std::uint8_t kNoiseByte = 0xFF;

std::uint8_t NextUnit(std::uint8_t unit) {
    return std::uint8_t(unit % modbus::kLastUnit + 1);
}

} // namespace

RtuServer::RtuServer(Controller& controller, int fd, LineSide side)
    : controller_(controller), fd_(fd), side_(side) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    FollowControllerSpeed();
    thread_ = std::thread([this] { Run(); });
}

RtuServer::~RtuServer() {
    const char stop = 1;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

bool RtuServer::WaitForStop(std::chrono::nanoseconds timeout) {
    return WaitReadable(wake_[0], timeout);
}

std::uint32_t RtuServer::SenderBaud() {
    if (side_ == LineSide::Device) {
        return deviceBaud_;
    }
    return LineBaud(fd_).value_or(0);
}

void RtuServer::FollowControllerSpeed() {
    if (side_ != LineSide::Device) {
        return;
    }
    const std::uint32_t baud = controller_.Baud();
    if (baud != deviceBaud_ && SetLineBaud(fd_, baud)) {
        deviceBaud_ = baud;
    }
}

void RtuServer::Run() {
    std::vector<std::uint8_t> buffer;
    Clock::time_point firstByte{}, lastByte{};
    bool discarding = false;
    // A request of a function whose length the frame does not tell ends at
    // the silence after it.
    bool untilSilence = false;
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const bool waiting = !buffer.empty() || discarding || untilSilence;
        // A pending change of speed is looked for often, so that a device
        // follows it soon after the line has been quiet long enough.
        const int timeout = waiting ? 10 : controller_.PendingBaud() ? 20 : 1000;
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        FollowControllerSpeed();
        const auto now = Clock::now();
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint8_t chunk[512];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                if (buffer.empty()) {
                    firstByte = now;
                }
                buffer.insert(buffer.end(), chunk, chunk + n);
                lastByte = now;
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Nobody on the other end for now; do not spin.
            if (WaitForStop(20ms)) {
                return;
            }
            continue;
        }
        if (discarding) {
            if (now - lastByte >= kResyncSilence) {
                discarding = false;
                buffer.clear();
            }
            continue;
        }
        if (untilSilence) {
            if (now - lastByte >= kResyncSilence) {
                untilSilence = false;
                // A whole frame of a function it does not know gets its
                // exception; anything else was noise.
                if (buffer.size() >= 4 && modbus::RtuCrcOk(buffer)) {
                    Answer(buffer, firstByte, lastByte);
                } else {
                    controller_.HeardNoise();
                }
                buffer.clear();
            }
            continue;
        }
        while (!buffer.empty()) {
            const auto length = modbus::RtuRequestLength(buffer);
            if (length.Status == modbus::Length::Unknown) {
                untilSilence = true;
                break;
            }
            if (length.Status == modbus::Length::NeedMore || buffer.size() < length.Bytes) {
                if (now - lastByte >= kStalledFrame) {
                    controller_.HeardNoise();
                    buffer.clear();
                }
                break;
            }
            const std::vector<std::uint8_t> frame(buffer.begin(),
                                                  buffer.begin() + long(length.Bytes));
            buffer.erase(buffer.begin(), buffer.begin() + long(length.Bytes));
            if (!modbus::RtuCrcOk(frame)) {
                controller_.HeardNoise();
                discarding = true;
                break;
            }
            Answer(frame, firstByte, lastByte);
            firstByte = Clock::now();
        }
    }
}

void RtuServer::Answer(std::span<const std::uint8_t> frame, Clock::time_point firstByte,
                       Clock::time_point lastByte) {
    const Reply reply =
        controller_.Handle(frame[0], frame.subspan(1, frame.size() - 3), SenderBaud());
    if (!reply.Send) {
        return;
    }
    // The answer starts a reply delay after the request's last byte, and no
    // sooner than the frame gap; late by a fault on top of that.
    const bool paced = controller_.Options().WireTime;
    const auto requestEnd =
        paced ? pacer_.RequestEnd(frame.size(), firstByte, reply.Baud) : lastByte;
    const auto gap =
        paced ? LinePacer::Characters(reply.Baud, kFrameGap) : std::chrono::nanoseconds(0);
    const auto answerAt =
        requestEnd + std::max<std::chrono::nanoseconds>(reply.ReplyDelay, gap) + reply.LateBy;
    if (answerAt > Clock::now() && WaitForStop(answerAt - Clock::now())) {
        return;
    }
    const std::optional<FaultKind> fault = reply.FrameFault;
    const std::uint8_t unit = fault == FaultKind::WrongUnit ? NextUnit(reply.Unit) : reply.Unit;
    std::vector<std::uint8_t> answer = modbus::RtuFrame(unit, reply.Pdu);
    if (fault == FaultKind::BadCrc) {
        answer.back() ^= 0xFF;
    } else if (fault == FaultKind::Truncated) {
        answer.resize(std::max<std::size_t>(2, answer.size() / 2));
    }
    // RepeatPrevious and NextId change the transaction id of Modbus TCP, which
    // an RTU frame does not have: their answer goes out unchanged.
    if (fault == FaultKind::Drip) {
        for (std::size_t k = 0; k < answer.size(); ++k) {
            if (WaitForStop(reply.ByteGap)) {
                return;
            }
            WriteAll(std::span(answer).subspan(k, 1));
        }
        controller_.HeardAnswerOf(reply.Unit);
        return;
    }
    if (fault == FaultKind::AnswerTwice) {
        // The copy follows without a pause, as one run of bytes on the line.
        const std::vector<std::uint8_t> once = answer;
        answer.insert(answer.end(), once.begin(), once.end());
    }
    if (fault == FaultKind::Noise) {
        answer.insert(answer.end(), reply.NoiseBytes, kNoiseByte);
    }
    const auto write = [this](std::span<const std::uint8_t> bytes) { WriteAll(bytes); };
    const FramePause pause{fault == FaultKind::Pause ? reply.PauseAfter : 0, reply.Pause};
    if (paced) {
        pacer_.Send(answer, reply.Baud, write, pause);
    } else if (pause.After > 0 && pause.After < answer.size()) {
        write(std::span(answer).first(pause.After));
        if (WaitForStop(pause.Length)) {
            return;
        }
        write(std::span(answer).subspan(pause.After));
    } else {
        write(answer);
    }
    // The other controllers on the line heard the answer go by.
    controller_.HeardAnswerOf(reply.Unit);
}

void RtuServer::WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(std::size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) {
                return; // nobody reads: drop the answer
            }
        } else {
            return;
        }
    }
}

} // namespace kt41::sim
