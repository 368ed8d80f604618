/*
 * Turns the fields of a TKT41 model into the texts the pages show. Each getter checks its index or
 * option, fetches the raw value from the model or a device helper, and passes it with the field's
 * catalogue entry to DisplayText, so the formatting rules stay in the catalogue. Thermometer and
 * 4-20 mA input columns share one template, and serial, firmware and date words are formatted here
 * directly.
 */
#include "ModelTexts.h"

#include "Catalogue.h"
#include "TextRules.h"
#include "device/FieldRef.h"
#include "device/TKT41.h"

#include <cstdio>
#include <type_traits>

namespace kt41::catalogue {

namespace {

// The text of an input column whose field exists in the record.
template <class Input>
std::string InputColumnText(TInputKind kind, const Input& input, int column,
                            std::string_view decimalSeparator) {
    // The record types share Contour, Func and Alarm. MaxVal and InputType exist only on
    // TInputAnalog, which is why the if constexpr keeps a thermometer record from compiling those
    // member accesses.
    std::int32_t value = 0;
    switch (column) {
    case device::ioJoinContour:
        value = input.Contour;
        break;
    case device::ioFunc:
        value = input.Func;
        break;
    case device::ioAlarm:
        value = input.Alarm;
        break;
    default:
        // The breaks inside this block leave the switch and reach the DisplayText call, not the
        // return below.
        if constexpr (std::is_same_v<Input, device::TInputAnalog>) {
            if (column == device::ioMaxValAnalog) {
                value = input.MaxVal;
                break;
            }
            if (column == device::ioAnalogType) {
                value = input.InputType;
                break;
            }
        }
        // Any other column ends here with empty text: for a thermometer input, columns 3 and up.
        return {};
    }
    return DisplayText(InputEntry(kind, device::TInputOpt(column)), value, decimalSeparator);
}

} // namespace

std::string GetContourParamText(const device::TKT41& model, int contour, device::TConturOpt option,
                                std::string_view decimalSeparator) {
    // The option is checked before the model is asked; an empty optional from GetContourParam also
    // gives empty text rather than a number.
    if (option < 0 || option >= device::kConturOptCount) {
        return {};
    }
    const auto value = model.GetContourParam(contour, option);
    return value ? DisplayText(ContourEntry(option), *value, decimalSeparator) : std::string();
}

std::string GetDeviceParamText(const device::TKT41& model, device::TDeviceOpt option,
                               std::string_view decimalSeparator) {
    const auto value = model.GetDeviceParam(option);
    return value ? DisplayText(DeviceEntry(option), *value, decimalSeparator) : std::string();
}

std::string GetInputText(const device::TKT41& model, int input, int column) {
    // Inputs are numbered from 1, so input 1 reads Input_T[0]. Thermometer columns always get a
    // point as the separator, whatever the caller's locale.
    if (input < 1 || input > kThermometerInputCount) {
        return {};
    }
    return InputColumnText(TInputKind::Thermometer, model.Input_T[std::size_t(input - 1)], column,
                           ".");
}

std::string GetAnalogInputText(const device::TKT41& model, int input, int column,
                               std::string_view decimalSeparator) {
    if (input < 1 || input > kAnalogInputCount) {
        return {};
    }
    return InputColumnText(TInputKind::Analog, model.Input_P[std::size_t(input - 1)], column,
                           decimalSeparator);
}

std::string GetSerialNumberText(const device::TKT41& model) {
    return SerialNumberText(model.ParamDevice.SerialNumber);
}

std::string SerialNumberText(std::uint32_t serial) {
    char text[16];
    // %05u pads to at least five digits and prints longer numbers in full: 123456 gives "123456".
    // Sixteen bytes hold any 32-bit value.
    std::snprintf(text, sizeof text, "%05u", unsigned(serial));
    return text;
}

std::string GetThermometerTypeText(const device::TKT41& model) {
    return ChoiceText(kThermometerTypeList, model.CalibrTemperatureAndPressure.Type_T);
}

std::string FirmwareVersionText(std::uint16_t version) {
    // The low byte comes first: 0x0203 gives "3.2".
    return std::to_string(version & 0xFF) + "." + std::to_string(version >> 8);
}

std::string GetVersionText(const device::TKT41& model) {
    return FirmwareVersionText(model.ParamDevice.Version) + " ";
}

std::string GetManufactureDateText(const device::TKT41& model) {
    const unsigned date = model.ParamDevice.Manufact_date;
    char text[16];
    // The low byte is the month, padded to two digits; the rest plus 2000 is the year: 0x1803
    // gives "03.2024".
    std::snprintf(text, sizeof text, "%02u.%04u", date & 0xFF, (date >> 8) + 2000);
    return text;
}

std::string GetPumpParamText(const device::TPumpGroup& group, device::TNasosOpt option) {
    const auto value = device::PumpFieldValue(group, option);
    // Pump rows always use a point; an empty optional from PumpFieldValue gives empty text.
    return value ? DisplayText(PumpEntry(option), *value, ".") : std::string();
}

} // namespace kt41::catalogue
