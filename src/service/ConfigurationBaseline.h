#pragma once

#include "device/Records.h"

#include <array>

namespace kt41::device {
class TKT41;
}

namespace kt41::service {

// The configuration as it was last read from the controller, written to it,
// loaded from a file or saved to one: the model differs from it while the
// pages hold edits that nothing has kept yet. The manual state does not
// count; it is no part of a configuration.
class ConfigurationBaseline {
public:
    void Take(const device::TKT41& model);
    bool Differs(const device::TKT41& model) const;

private:
    struct Records {
        device::TParamContur Contour1;
        device::TParamContur Contour2;
        device::TParamConturEx Contour3;
        device::TParamConturEx Contour4;
        device::TParamDevice ParamDevice;
        device::TCalibrTermDav Calibration;
        std::array<device::TInputTerm, 6> Input_T{};
        std::array<device::TInputAnalog, 4> Input_P{};

        bool operator==(const Records&) const = default;
    };
    static Records Of(const device::TKT41& model);

    Records taken_;
};

} // namespace kt41::service
