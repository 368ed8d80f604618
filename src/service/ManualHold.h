#pragma once

#include <vector>

namespace kt41::device {
class TKT41;
}

namespace kt41::service {

// What the controller does by hand, as the model's manual state has it, when
// the tool lets go of the line: contours in manual mode, valve drives last
// told to move, pumps switched on and analog outputs set above their rest
// current of 4.0 mA. A controller left so runs a pump or holds a valve until
// someone comes back, so the window asks before the connection ends.
struct ManualHold {
    std::vector<int> Contours; // 1..4, in manual mode
    std::vector<int> Drives;   // 1..4, opening or closing
    std::vector<int> Pumps;    // 1..4: pumps 1 and 2 of contour 1, then of contour 2
    std::vector<int> Outputs;  // 1..2

    bool Empty() const {
        return Contours.empty() && Drives.empty() && Pumps.empty() && Outputs.empty();
    }
    bool operator==(const ManualHold&) const = default;
};

ManualHold ManualHoldOf(const device::TKT41& model);

// Hands the plant back to the controller: stops the drives, switches the
// pumps off, sets the outputs to 4.0 mA and returns the contours to automatic
// mode, each through the model (which writes it at once). What is still held
// afterwards (a write the controller refused or did not answer) is returned.
// A SerialPortError passes on.
ManualHold ReturnToAutomatic(device::TKT41& model, const ManualHold& hold);

} // namespace kt41::service
