/*
 * Holds the manual page's pending changes between timer ticks and applies them to the model.
 * Analog output moves are flagged per output, and valve drive commands are queued per contour with
 * a pending flag. Tick writes both. ReadState refreshes from the controller and drops every queued
 * request. Mode and pump switches go straight to the model and return the value the model holds
 * afterwards.
 */
#include "ManualControl.h"

#include "device/TKT41.h"

namespace kt41::service {

ManualControl::ManualControl(device::TKT41& model) : model_(model) {}

bool ManualControl::ReadState() {
    const bool ok = model_.ReadManualState();
    // Nothing queued before the read is sent after it.
    ClearDriveRequests();
    analogOutMoved_ = {};
    return ok;
}

void ManualControl::AnalogOutMoved(int output) {
    if (output >= 1 && output <= kOutputs) {
        analogOutMoved_[std::size_t(output - 1)] = true;
    }
}

void ManualControl::ClearDriveRequests() {
    valvePending_ = {};
    valveRequest_ = {};
}

bool ManualControl::ChangeManualMode(int contour, bool on) {
    if (!ValidContour(contour)) {
        return false;
    }
    model_.SetManualMode(contour, on ? 1 : 0);
    // The result is read back from the model rather than taken from on; whenever manual mode is
    // not in force, a stop is queued for that contour's valve.
    const bool inForce = ManualMode(contour);
    if (!inForce) {
        RequestDrive(contour, valve::Stop);
    }
    return inForce;
}

bool ManualControl::ManualMode(int contour) const {
    return model_.GetManualMode(contour) != 0;
}

int ManualControl::ContourOfPump(int pump) {
    if (pump < 1 || pump > kPumps) {
        return 0;
    }
    // Pumps pair up per contour: pumps 1 and 2 give contour 1, and pump 3 gives 2. A pump out of
    // range gives 0.
    return (pump + 1) / 2;
}

std::uint8_t ManualControl::DriveCommand(bool closeDown, bool openDown) {
    // Close wins when both buttons are down; with neither down the command is Stop.
    if (closeDown) {
        return valve::Close;
    }
    return openDown ? valve::Open : valve::Stop;
}

void ManualControl::RequestDrive(int contour, std::uint8_t command) {
    if (!ValidContour(contour)) {
        return;
    }
    valveRequest_[std::size_t(contour - 1)] = command;
    valvePending_[std::size_t(contour - 1)] = true;
}

std::uint8_t ManualControl::ValveRequest(int contour) const {
    // An invalid contour reads as Stop and as not pending.
    return ValidContour(contour) ? valveRequest_[std::size_t(contour - 1)] : valve::Stop;
}

bool ManualControl::ValvePending(int contour) const {
    return ValidContour(contour) && valvePending_[std::size_t(contour - 1)];
}

bool ManualControl::ChangePumpSwitch(int pump, bool on) {
    model_.SetPumpSwitch(pump, on ? 1 : 0);
    return PumpSwitch(pump);
}

bool ManualControl::PumpSwitch(int pump) const {
    return model_.GetPumpSwitch(pump) != 0;
}

void ManualControl::Tick(int output1, int output2) {
    if (AnalogOutDirty()) {
        // An output the user left alone goes back as the controller reported it.
        const auto before = model_.Manual.AnalogOut;
        const std::array<int, kOutputs> positions{output1, output2};
        // For example, if only output 2 moved, AnalogOut[1] takes output2, AnalogOut[0] keeps its
        // value and output1 is ignored.
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (analogOutMoved_[k]) {
                model_.Manual.AnalogOut[k] = std::uint16_t(positions[k]);
            }
        }
        analogOutMoved_ = {};
        // The model keeps the new values when the write fails.
        if (model_.Manual.AnalogOut != before) {
            model_.WriteAnalogOutputs();
        }
    }
    for (int contour = 1; contour <= kContours; ++contour) {
        const auto k = std::size_t(contour - 1);
        if (!valvePending_[k]) {
            continue;
        }
        // The request stays pending until the model reports a stop, so a non-stop command is sent
        // again on every tick.
        model_.SetValveCommand(contour, valveRequest_[k]);
        // A failed stop is not sent again: the model holds the stop anyway.
        if (model_.GetValveCommand(contour) == valve::Stop) {
            valvePending_[k] = false;
        }
    }
}

} // namespace kt41::service
