#include "WriteTarget.h"

#include "Session.h"
#include "config_file/BlankConfiguration.h"

namespace kt41::service {

WriteTarget CheckWriteTarget(const Session& session) {
    WriteTarget target;
    target.ModelSerial = session.Model().ParamDevice.SerialNumber;
    if (const std::optional<device::TParamDevice> identity = session.ReadControllerIdentity()) {
        target.ControllerSerial = identity->SerialNumber;
    } else {
        target.Is = WriteTarget::Verdict::IdentityNotRead;
        return target;
    }
    if (config_file::IsBlankConfiguration(session.Model())) {
        target.Is = WriteTarget::Verdict::Blank;
    } else if (target.ModelSerial != 0 && target.ModelSerial != *target.ControllerSerial) {
        target.Is = WriteTarget::Verdict::OtherController;
    }
    return target;
}

} // namespace kt41::service
