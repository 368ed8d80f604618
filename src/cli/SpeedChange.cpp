// kt41ctl write: a configuration write that changed the controller's line
// speed (docs/protocol.md, "Line speed").
#include "Kt41Ctl.h"

#include "catalogue/ConnectionTexts.h"
#include "service/LineSpeedChange.h"

namespace kt41::cli {

int Kt41Ctl::FollowSpeedChange(device::TKT41& model, const device::TSpeedChange& change) {
    if (service::IsGateway(*model.PortRef)) {
        err_ << "kt41ctl: " << catalogue::SpeedChangedText(change, device::TSpeedFollow::Gateway)
             << '\n';
        return kExitOk; // asked for with --force
    }
    const bool answered = service::FollowSpeedChange(model, change);
    if (!answered) {
        return Fail(catalogue::SpeedChangedText(change, device::TSpeedFollow::NoAnswer));
    }
    err_ << "kt41ctl: " << catalogue::SpeedChangedText(change, device::TSpeedFollow::Followed)
         << " Следующие команды - с --baud " << change.To << ".\n";
    return kExitOk;
}

} // namespace kt41::cli
