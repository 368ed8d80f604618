#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The one table of what a 4-20 mA input measures, by its InputType (0
// position, 1 pressure, 2 flow): the name and unit its readings, archive
// columns, plot curves and CSV headings show. How its words count (whole or
// hundredths) is the device model's rule (device/AnalogScale.h).

namespace kt41::catalogue {

struct TInputType {
    std::string_view Name; // "Поз.", "P", "Расход"
    std::string_view Unit; // "%", "МПа", "м3/ч"
    // A two-line heading breaks after "<name>, " (the flow heading does not).
    bool HeadingBreaks = false;
};

inline constexpr std::array<TInputType, 3> kInputTypes{{
    {"Поз.", "%", true},
    {"P", "МПа", true},
    {"Расход", "м3/ч", false},
}};

// The units in InputType order: the inputs page's unit column.
inline constexpr std::array<std::string_view, kInputTypes.size()> kUnitList{
    kInputTypes[0].Unit, kInputTypes[1].Unit, kInputTypes[2].Unit};

// The entry of an InputType; null for a type no input setting produces.
const TInputType* InputTypeOf(int inputType);

// The heading of a 4-20 mA column: "P, " lineBreak "МПа", "Поз., " lineBreak
// "%", or "Расход, м3/ч" on one line. Empty for another type.
std::string InputTypeHeading(int inputType, std::string_view lineBreak);

// The decimals a value of the type is shown with: two for the hundredths of
// pressure and flow, none for whole percent (and for another type).
int AnalogDecimals(int inputType);

} // namespace kt41::catalogue
