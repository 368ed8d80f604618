#pragma once

#include <cstdint>
#include <optional>
#include <termios.h>

namespace kt41::sim {

// The termios speed of a baud rate and back; nullopt for a rate termios has
// no constant for.
std::optional<speed_t> TermiosSpeed(std::uint32_t baud);
std::optional<std::uint32_t> BaudOfTermios(speed_t speed);

// The output speed a terminal's line is set to (on a pseudo-terminal, as the
// program at its other end set it); nullopt when it cannot be read.
std::optional<std::uint32_t> LineBaud(int fd);
// Sets the input and output speed of a terminal's line; false when it cannot.
bool SetLineBaud(int fd, std::uint32_t baud);

} // namespace kt41::sim
