#pragma once

#include "Session.h"

#include <optional>

namespace kt41::service {

// The pages of the main window that use the line while they are the page the
// user has open: the current readings and the manual control poll it, and
// the archive page reads from it.
enum class LinePage { Other, Readings, Manual, Archive };

// Who uses the line now, for a command that needs it to itself (a
// calibration): a job that holds it (the session's busy state), or the page
// the user has open; nobody when neither. One place answers it for the
// window's commands.
struct LineUse {
    std::optional<LineJob> Job; // the job that holds the line
    LinePage Page = LinePage::Other;

    bool Free() const { return !Job && Page == LinePage::Other; }
    bool operator==(const LineUse&) const = default;
};
LineUse LineUseOf(const SessionState& state, LinePage current);

} // namespace kt41::service
