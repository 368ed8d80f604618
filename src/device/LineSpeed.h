#pragma once

#include <cstdint>
#include <optional>

// The controller's line speed as its device parameters hold it (MBS_speed),
// and a change of it made by a configuration write (docs/protocol.md, "Line
// speed").

namespace kt41::device {

// The line speed a MBS_speed code stands for: 0 is 9600 bit/s, 1 is 19200.
// nullopt for another code, which changes no controller's speed.
constexpr std::optional<std::uint32_t> LineSpeedOfCode(std::uint16_t code) {
    switch (code) {
    case 0:
        return 9600;
    case 1:
        return 19200;
    default:
        return std::nullopt;
    }
}

// A change of the controller's line speed.
struct TSpeedChange {
    std::uint32_t From = 0; // 0: not known (a gateway that did not tell)
    std::uint32_t To = 0;

    bool operator==(const TSpeedChange&) const = default;
};

// What became of the connection after the controller changed its speed.
enum class TSpeedFollow {
    Followed, // it answers at the new speed
    NoAnswer, // it does not answer at the new speed
    Gateway,  // behind a gateway: the tool cannot follow
};

} // namespace kt41::device
