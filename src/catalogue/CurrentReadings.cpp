/*
 * Formats the raw words of the current-data block: scaled temperatures and analog values, and
 * sensor states picked from a two-entry list by one bit.
 */
#include "CurrentReadings.h"

#include "ChoiceLists.h"
#include "InputTypes.h"
#include "TextRules.h"
#include "device/AnalogScale.h"

namespace kt41::catalogue {

std::string TemperatureText(std::uint16_t word, std::string_view decimalSeparator) {
    // Reinterpreting the word as int16_t makes any word above 0x7FFF negative before the division
    // by ten.
    return FormatScaled(std::int16_t(word), 10, decimalSeparator);
}

std::string AnalogValueText(std::uint16_t word, int inputType, std::string_view decimalSeparator) {
    return FormatScaled(word, device::AnalogDivisor(inputType), decimalSeparator);
}

std::string_view SensorStateText(std::uint16_t sensorWord, int sensor) {
    return kStateList[(sensorWord >> sensor) & 1u];
}

} // namespace kt41::catalogue
