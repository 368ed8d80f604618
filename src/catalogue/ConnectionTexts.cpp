/*
 * Builds the connection messages: the outcome of a line-speed change, the warning before a speed
 * change through a gateway, the contours left in manual mode, and a scanned controller's serial.
 * Speeds are shown as a number followed by "бит/с". Manual contours are collected from the model
 * one contour at a time.
 */
#include "ConnectionTexts.h"

#include "ModelTexts.h"

#include "device/TKT41.h"

namespace kt41::catalogue {

namespace {

std::string BaudText(std::uint32_t baud) {
    return std::to_string(baud) + " бит/с";
}

} // namespace

std::string SpeedChangedText(const device::TSpeedChange& change, device::TSpeedFollow outcome) {
    const std::string text = "Скорость связи прибора изменена: " + BaudText(change.To) + ".";
    // Each of the three known outcomes adds its own sentence. Any other value falls through and
    // returns only the first sentence.
    switch (outcome) {
    case device::TSpeedFollow::Followed:
        return text + " Связь продолжается на новой скорости.";
    case device::TSpeedFollow::NoAnswer:
        return text + " На новой скорости прибор не отвечает.";
    case device::TSpeedFollow::Gateway:
        return text + " Шлюз Modbus TCP остался на своей скорости: через него прибор больше не "
                      "отвечает.";
    }
    return text;
}

std::string GatewaySpeedChangeText(const device::TSpeedChange& change) {
    // A From of 0 leaves out the "с …" part: "Запись меняет скорость связи прибора на 19200 бит/с.
    // …".
    return "Запись меняет скорость связи прибора " +
           (change.From != 0 ? "с " + BaudText(change.From) + " " : std::string()) + "на " +
           BaudText(change.To) +
           ". Шлюз Modbus TCP останется на своей скорости, и связь с прибором через него "
           "прервётся.";
}

std::string ManualModeLeftText(const device::TKT41& model) {
    std::string numbers;
    int count = 0;
    // Checks contours 1..4 in order, separating numbers with ", ". For example, with contours 1
    // and 3 in manual mode, count is 2 and the plural form "Контуры 1, 3 остаются" is chosen.
    for (int contour = 1; contour <= 4; ++contour) {
        if (model.GetManualMode(contour) != 0) {
            numbers += (count == 0 ? "" : ", ") + std::to_string(contour);
            ++count;
        }
    }
    if (count == 0) {
        return {};
    }
    return count == 1 ? "Контур " + numbers + " остается в ручном режиме."
                      : "Контуры " + numbers + " остаются в ручном режиме.";
}

std::string FoundSerialText(bool identityRead, std::uint32_t serial) {
    // When the identity was not read, the serial argument is ignored.
    return identityRead ? SerialNumberText(serial) : std::string(kSerialNotRead);
}

} // namespace kt41::catalogue
