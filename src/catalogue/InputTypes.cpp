/*
 * Looks up the fixed input-type table by InputType and derives a column heading and a decimal
 * count from it.
 */
#include "InputTypes.h"

#include "device/AnalogScale.h"

namespace kt41::catalogue {

const TInputType* InputTypeOf(int inputType) {
    // Any type outside the table's range gives null, which InputTypeHeading turns into an empty
    // heading.
    return inputType >= 0 && inputType < int(kInputTypes.size())
               ? &kInputTypes[std::size_t(inputType)]
               : nullptr;
}

std::string InputTypeHeading(int inputType, std::string_view lineBreak) {
    const TInputType* type = InputTypeOf(inputType);
    if (type == nullptr) {
        return {};
    }
    return std::string(type->Name) + ", " + std::string(type->HeadingBreaks ? lineBreak : "") +
           std::string(type->Unit);
}

int AnalogDecimals(int inputType) {
    // Two decimals only when the model's divisor is 100; any other divisor gives none.
    return device::AnalogDivisor(inputType) == 100 ? 2 : 0;
}

} // namespace kt41::catalogue
