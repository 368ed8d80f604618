#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kt41::sim {

// The configurations a simulated controller can start with, each a plausible
// small plant with every value inside the limits the tool's editors allow.
enum class DemoPlant {
    // Contour 1 heating by a weather-compensated schedule with a night
    // set-back, contour 2 hot water through analog output 1, contour 3 one
    // make-up feed channel on a 4-20 mA pressure input, contour 4 off.
    Substation,
    // Two heating contours (a school and its gym, regulated by the supply),
    // contour 3 two make-up feed channels, contour 4 off.
    TwoHeatingContours,
    // Contour 1 differential-pressure regulation with the raised-pressure
    // mode, contour 2 hot water on a relay drive, contour 3 off, contour 4 one
    // make-up feed channel.
    PressureAndHotWater,
};

// Sets every configuration field of the plant, and the identity's model,
// version and date, through `set` by field path ("contour1.PK", see
// RegisterTable.h). Blocks and fields it does not name stay 0.
void SeedDemoPlant(DemoPlant plant, const std::function<void(std::string_view, std::int32_t)>& set);

} // namespace kt41::sim
