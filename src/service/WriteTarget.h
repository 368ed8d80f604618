#pragma once

#include <cstdint>
#include <optional>

namespace kt41::device {
class TKT41;
}

namespace kt41::service {

class Session;

// Whether the session's model fits the connected controller it is about to be
// written to: a configuration of another controller, or one that was never
// read from any (every setting 0), would replace this controller's settings by
// mistake.
struct WriteTarget {
    enum class Verdict {
        Fits,            // the controller's own configuration, or one of serial number 0
                         // with settings (a rescue configuration, written to any controller)
        OtherController, // the model names another serial number
        Blank,           // every setting a write sends is 0
        IdentityNotRead, // the controller's identity did not come: nothing can be checked
    };
    Verdict Is = Verdict::Fits;
    std::uint16_t ModelSerial = 0;
    std::optional<std::uint16_t> ControllerSerial; // when its identity was read

    bool Fits() const { return Is == Verdict::Fits; }
};

// Compares a model with the serial number of the controller it would be
// written to; without that number nothing can be checked (IdentityNotRead).
WriteTarget JudgeWriteTarget(const device::TKT41& model,
                             std::optional<std::uint16_t> controllerSerial);

// Reads the connected controller's identity (one driver call,
// Session::ReadControllerIdentity) and compares it with the session's model.
// A SerialPortError passes on.
WriteTarget CheckWriteTarget(const Session& session);

} // namespace kt41::service
