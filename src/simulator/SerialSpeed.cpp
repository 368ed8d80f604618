/*
 * Maps baud rates to termios speed constants and back through one table, searched from the front
 * in either direction, and reads or sets a terminal's speed through that mapping.
 */
#include "SerialSpeed.h"

#include <array>
#include <utility>

namespace kt41::sim {

namespace {

// A rate missing from this table, such as 300, gets nullopt, so SetLineBaud refuses it and
// LineBaud cannot report it.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 11> kSpeeds{{
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {921600, B921600},
}};

} // namespace

std::optional<speed_t> TermiosSpeed(std::uint32_t baud) {
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baud) {
            return speed;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> BaudOfTermios(speed_t speed) {
    for (const auto& [rate, s] : kSpeeds) {
        if (s == speed) {
            return rate;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> LineBaud(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return std::nullopt;
    }
    // Only the output speed is read.
    return BaudOfTermios(::cfgetospeed(&tio));
}

bool SetLineBaud(int fd, std::uint32_t baud) {
    const auto speed = TermiosSpeed(baud);
    termios tio{};
    if (!speed || ::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace kt41::sim
