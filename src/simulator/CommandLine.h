#pragma once

#include "Fault.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kt41::sim {

// The options of the kt41-sim program.
struct SimCommandLine {
    enum class Transport { None, Pty, Tcp, Device };
    Transport Mode = Transport::None;
    std::uint16_t TcpPort = 0;
    std::string DevicePath;
    // The controller's line speed at start (its MBS_speed follows): 9600 or
    // 19200.
    std::uint32_t Baud = 9600;
    // Frames take as long as on a serial line at that speed (--pty, --tcp).
    bool WireTime = false;
    // From a request's last byte to the answer's first; "max" is a delay no
    // speed allows, held to the longest of the speed in force.
    std::chrono::microseconds ReplyDelay{0};
    std::uint8_t Address = 1;
    // --also: more controllers on the same line, at these units.
    std::vector<std::uint8_t> MoreUnits;
    std::uint16_t SerialNumber = 12345;
    int ArchiveDays = 40;
    bool Hold = false;
    // The clock lost its time while the power was off.
    bool ClockLost = false;
    // Reference sources on the converters: ohms on the thermometer inputs,
    // milliamperes on the 4-20 mA inputs.
    std::optional<double> Resistance;
    std::optional<double> Current;
    bool Verbose = false;
    bool Help = false;
    std::vector<Fault> Faults;
};

// The longest --reply-delay in milliseconds: 250 ms and ten characters at
// 9600 bit/s, rounded down. At 19200 bit/s the delay is held to 255 ms.
inline constexpr int kMaxReplyDelayMs = 260;

// Parses the arguments (without the program name); nullopt with the reason (in
// Russian) in *error when they are not valid.
std::optional<SimCommandLine> ParseSimCommandLine(const std::vector<std::string>& args,
                                                  std::string* error);

// The text of kt41-sim --help.
std::string SimHelpText();

} // namespace kt41::sim
