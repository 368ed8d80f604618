/*
 * Decides whether the session's model may be written to the connected controller: CheckWriteTarget
 * reads the controller's serial number through the session, and JudgeWriteTarget turns it and the
 * model into a verdict that also carries both serial numbers.
 */
#include "WriteTarget.h"

#include "Session.h"
#include "config_file/BlankConfiguration.h"

namespace kt41::service {

WriteTarget JudgeWriteTarget(const device::TKT41& model,
                             std::optional<std::uint16_t> controllerSerial) {
    WriteTarget target;
    target.ModelSerial = model.ParamDevice.SerialNumber;
    target.ControllerSerial = controllerSerial;
    // Without the controller's serial number nothing else is judged, so even a blank model reports
    // IdentityNotRead.
    if (!controllerSerial) {
        target.Is = WriteTarget::Verdict::IdentityNotRead;
        return target;
    }
    // Blank is checked before the serial numbers, so a blank model that names another serial
    // number still reports Blank.
    if (config_file::IsBlankConfiguration(model)) {
        target.Is = WriteTarget::Verdict::Blank;
    } else if (target.ModelSerial != 0 && target.ModelSerial != *target.ControllerSerial) {
        target.Is = WriteTarget::Verdict::OtherController;
    }
    return target;
}

WriteTarget CheckWriteTarget(const Session& session) {
    std::optional<std::uint16_t> serial;
    if (const std::optional<device::TParamDevice> identity = session.ReadControllerIdentity()) {
        serial = identity->SerialNumber;
    }
    return JudgeWriteTarget(session.Model(), serial);
}

} // namespace kt41::service
