// kt41ctl write: a configuration write that changed the controller's line
// speed (docs/protocol.md, "Line speed").
#include "Kt41Ctl.h"

#include "catalogue/ConnectionTexts.h"
#include "device/LineSpeed.h"

namespace kt41::cli {

int Kt41Ctl::ReportSpeedChange(const device::TSpeedChange& change, device::TSpeedFollow outcome) {
    switch (outcome) {
    case device::TSpeedFollow::Gateway:
        err_ << "kt41ctl: " << catalogue::SpeedChangedText(change, outcome) << '\n';
        return kExitOk; // asked for with --force
    case device::TSpeedFollow::NoAnswer:
        return Fail(catalogue::SpeedChangedText(change, outcome));
    case device::TSpeedFollow::Followed:
        break;
    }
    err_ << "kt41ctl: " << catalogue::SpeedChangedText(change, outcome)
         << " Следующие команды - с --baud " << change.To << ".\n";
    return kExitOk;
}

} // namespace kt41::cli
