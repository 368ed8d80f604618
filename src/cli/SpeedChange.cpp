// kt41ctl write: a configuration write that changed the controller's line
// speed (docs/protocol.md, "Line speed").
#include "Kt41Ctl.h"

#include "device/LineSpeedChange.h"

namespace kt41::cli {

int Kt41Ctl::FollowSpeedChange(device::TKT41& model, const device::TSpeedChange& change) {
    if (device::IsGateway(*model.PortRef)) {
        err_ << device::SpeedChangedText(change, device::TSpeedFollow::Gateway) << '\n';
        return kExitOk; // asked for with --force
    }
    const bool answered = device::FollowSpeedChange(model, change);
    err_ << device::SpeedChangedText(change, answered ? device::TSpeedFollow::Followed
                                                      : device::TSpeedFollow::NoAnswer)
         << '\n';
    if (!answered) {
        return kExitFailure;
    }
    err_ << "Следующие команды - с --baud " << change.To << ".\n";
    return kExitOk;
}

} // namespace kt41::cli
