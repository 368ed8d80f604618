/*
 * Decides whether a configuration write changes the controller's line speed, and follows that
 * change afterwards. SpeedChangeOfWrite compares the speed coded in the model's device parameters
 * with the current one. That current speed is the port's baud rate on a direct line, or the
 * controller's stored code when the port is a gateway. FollowSpeedChange switches the driver to
 * the new rate and reconnects, and the text builders phrase the outcome for the user.
 */
#include "LineSpeedChange.h"

#include "driver/PortName.h"

#include <algorithm>
#include <array>

namespace kt41::device {

namespace {

// For example, 19200 becomes "19200 бит/с".
std::string BaudText(std::uint32_t baud) {
    return std::to_string(baud) + " бит/с";
}

} // namespace

std::optional<std::uint32_t> LineSpeedOfCode(std::uint16_t code) {
    switch (code) {
    case 0:
        return 9600;
    case 1:
        return 19200;
    default:
        return std::nullopt;
    }
}

bool IsGateway(const driver::ComPort& port) {
    // Whether a port is a gateway is decided from its port name alone.
    return driver::NamesGateway(port.PortName);
}

// Returns nullopt for an unknown code, for no attached port, or when the speed stays the same. For
// example, code 1 on a port at 9600 gives {9600, 19200}, while the same code on a port at 19200
// gives nothing.
std::optional<TSpeedChange> SpeedChangeOfWrite(const TKT41& model) {
    const auto to = LineSpeedOfCode(model.ParamDevice.MBS_speed);
    if (!to || model.PortRef == nullptr) {
        return std::nullopt;
    }
    TSpeedChange change{0, *to};
    if (!IsGateway(*model.PortRef)) {
        change.From = model.PortRef->BaudRate;
    } else {
        // Reads through a separate object on the same port and address, so that the model's
        // ParamDevice, which holds the values to be written, is not overwritten by the read.
        TKT41 controller(model.Driver());
        controller.AttachPort(model.PortRef, model.NotifyWindow);
        controller.Address = model.Address;
        // If this read fails, From stays 0, meaning unknown, and the change is still reported.
        if (controller.ReadDeviceParams()) {
            change.From = LineSpeedOfCode(controller.ParamDevice.MBS_speed).value_or(0);
            if (change.From == 0) {
                return std::nullopt; // a speed no code names: the write changes nothing
            }
        }
    }
    if (change.From == change.To) {
        return std::nullopt;
    }
    return change;
}

// Only a whole DeviceParams block counts; a block left as Partial does not.
bool DeviceParamsWritten(const TKT41& model) {
    const auto& done = model.LastConfigWrite().Completed;
    return std::find(done.begin(), done.end(), ConfigBlock::DeviceParams) != done.end();
}

bool FollowSpeedChange(TKT41& model, const TSpeedChange& change) {
    // The driver is switched first; if that fails, no reconnect is tried.
    if (!model.Driver().FollowLineSpeed(change.To)) {
        return false;
    }
    std::array<std::uint8_t, 2> version{};
    const std::uint8_t address = model.Address;
    // The second ConnectDevice runs only when the first fails, giving at most two attempts. The
    // version bytes are not used afterwards.
    return model.ConnectDevice(address, version) || model.ConnectDevice(address, version);
}

std::string SpeedChangedText(const TSpeedChange& change, TSpeedFollow outcome) {
    const std::string text = "Скорость связи прибора изменена: " + BaudText(change.To) + ".";
    switch (outcome) {
    case TSpeedFollow::Followed:
        return text + " Связь продолжается на новой скорости.";
    case TSpeedFollow::NoAnswer:
        return text + " На новой скорости прибор не отвечает.";
    case TSpeedFollow::Gateway:
        return text + " Шлюз Modbus TCP остался на своей скорости: через него прибор больше не "
                      "отвечает.";
    }
    // Reached only for a value outside the three enumerators.
    return text;
}

std::string GatewaySpeedChangeText(const TSpeedChange& change) {
    // With From at 0 the "с ..." part is left out, so {0, 19200} reads "...прибора на 19200
    // бит/с...".
    return "Запись меняет скорость связи прибора " +
           (change.From != 0 ? "с " + BaudText(change.From) + " " : std::string()) + "на " +
           BaudText(change.To) +
           ". Шлюз Modbus TCP останется на своей скорости, и связь с прибором через него "
           "прервётся.";
}

} // namespace kt41::device
