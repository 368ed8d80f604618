/*
 * Keeps a copy of the model's configuration records and reports whether the model still matches
 * that copy field by field. Take stores the copy and Differs compares the current model against
 * it.
 */
#include "ConfigurationBaseline.h"

#include "device/TKT41.h"

namespace kt41::service {

ConfigurationBaseline::Records ConfigurationBaseline::Of(const device::TKT41& model) {
    return {model.Contour1, model.Contour2,    model.Contour3,
            model.Contour4, model.ParamDevice, model.CalibrTemperatureAndPressure,
            model.Input_T,  model.Input_P};
}

void ConfigurationBaseline::Take(const device::TKT41& model) {
    taken_ = Of(model);
}

bool ConfigurationBaseline::Differs(const device::TKT41& model) const {
    return !(Of(model) == taken_);
}

} // namespace kt41::service
