#pragma once

#include <cstdint>

namespace kt41::device {

// How a 4-20 mA word counts in the unit of the input's InputType: pressure
// (1, MPa) and flow (2, m3/h) words count hundredths, a position (0, %) word
// whole percent, and so does a type no input setting produces.
constexpr int AnalogDivisor(int inputType) {
    return inputType == 1 || inputType == 2 ? 100 : 1;
}

// The value of a 4-20 mA word in the unit of the input's InputType.
constexpr double AnalogValue(std::uint16_t word, int inputType) {
    return double(word) / double(AnalogDivisor(inputType));
}

} // namespace kt41::device
