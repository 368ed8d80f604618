#include "ManualHold.h"

#include "ManualControl.h"
#include "device/TKT41.h"

namespace kt41::service {

ManualHold ManualHoldOf(const device::TKT41& model) {
    ManualHold hold;
    for (int contour = 1; contour <= ManualControl::kContours; ++contour) {
        if (model.GetManualMode(contour) != 0) {
            hold.Contours.push_back(contour);
        }
        if (model.GetValveCommand(contour) != valve::Stop) {
            hold.Drives.push_back(contour);
        }
    }
    for (int pump = 1; pump <= ManualControl::kPumps; ++pump) {
        if (model.GetPumpSwitch(pump) != 0) {
            hold.Pumps.push_back(pump);
        }
    }
    // An output at its rest current, or at a word no write put there (a
    // controller that was never given one may report 0), is not set.
    for (int output = 1; output <= ManualControl::kOutputs; ++output) {
        const int current = model.GetAnalogOutput(output);
        if (current > ManualControl::kOutputMin && current <= ManualControl::kOutputMax) {
            hold.Outputs.push_back(output);
        }
    }
    return hold;
}

ManualHold ReturnToAutomatic(device::TKT41& model, const ManualHold& hold) {
    ManualHold left;
    // A stop block stops every drive; the modes go last, so that nothing
    // moved by hand is left behind a contour back in automatic mode.
    if (!hold.Drives.empty() && !model.SetValveCommand(hold.Drives.front(), valve::Stop)) {
        left.Drives = hold.Drives;
    }
    for (int pump : hold.Pumps) {
        model.SetPumpSwitch(pump, 0); // puts the old switch back when refused
        if (model.GetPumpSwitch(pump) != 0) {
            left.Pumps.push_back(pump);
        }
    }
    if (!hold.Outputs.empty()) {
        // Both outputs go in one write; the model keeps what the controller holds.
        const auto before = model.Manual.AnalogOut;
        for (int output : hold.Outputs) {
            model.Manual.AnalogOut[std::size_t(output - 1)] = ManualControl::kOutputMin;
        }
        if (!model.WriteAnalogOutputs()) {
            model.Manual.AnalogOut = before;
            left.Outputs = hold.Outputs;
        }
    }
    for (int contour : hold.Contours) {
        model.SetManualMode(contour, 0);
        if (model.GetManualMode(contour) != 0) {
            left.Contours.push_back(contour);
        }
    }
    return left;
}

} // namespace kt41::service
