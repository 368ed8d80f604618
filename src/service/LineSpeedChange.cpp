/*
 * Works out whether writing the model's device parameters changes the line speed, and follows the
 * controller to the new speed afterwards. SpeedChangeOfWrite compares the speed named by the
 * model's code with the current speed: the port's baud rate on a serial line, or, behind a
 * gateway, the code read back from the controller. DeviceParamsWritten tells whether the last
 * write reached that block, and FollowSpeedChange then moves the driver and reconnects.
 */
#include "LineSpeedChange.h"

#include "driver/PortName.h"

#include <algorithm>
#include <array>

namespace kt41::service {

using device::LineSpeedOfCode;
using device::TSpeedChange;

bool IsGateway(const driver::ComPort& port) {
    return driver::NamesGateway(port.PortName);
}

std::optional<TSpeedChange> SpeedChangeOfWrite(const device::TKT41& model) {
    const auto to = LineSpeedOfCode(model.ParamDevice.MBS_speed);
    if (!to || model.PortRef == nullptr) {
        return std::nullopt;
    }
    TSpeedChange change{0, *to};
    if (!IsGateway(*model.PortRef)) {
        change.From = model.PortRef->BaudRate;
    } else {
        // A separate model is read so the caller's model keeps the parameters about to be written;
        // when ReadDeviceParams fails, From stays 0.
        device::TKT41 controller(model.Driver());
        controller.AttachPort(model.PortRef, model.NotifyWindow);
        controller.Address = model.Address;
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

bool DeviceParamsWritten(const device::TKT41& model) {
    const auto& done = model.LastConfigWrite().Completed;
    return std::find(done.begin(), done.end(), device::ConfigBlock::DeviceParams) != done.end();
}

bool FollowSpeedChange(device::TKT41& model, const TSpeedChange& change) {
    if (!model.Driver().FollowLineSpeed(change.To)) {
        return false;
    }
    std::array<std::uint8_t, 2> version{};
    const std::uint8_t address = model.Address;
    // The second connect is tried only when the first one fails.
    return model.ConnectDevice(address, version) || model.ConnectDevice(address, version);
}

} // namespace kt41::service
