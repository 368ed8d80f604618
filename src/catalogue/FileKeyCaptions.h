#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kt41::catalogue {

// What the user calls a configuration file key that has no catalogue entry:
// a point of a contour's temperature schedule ("Array_Tout/Tout3"), an hour
// of a weekly calendar ("Calendar_Pump/Day1/Point2"), a calendar's or the
// schedule's setting ("Week_ON_Tlow", "Qt_Points") or a calibration code
// ("K_TERM_1"), in the words of the page or dialog that edits it. Nothing for
// any other key.
std::optional<std::string> FileKeyCaption(std::string_view key);

} // namespace kt41::catalogue
