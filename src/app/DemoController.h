#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace kt41::service {
struct CalibrationReference;
}

namespace kt41::sim {
class Controller;
class PtyServer;
} // namespace kt41::sim

namespace kt41::app {

// The simulated line of --demo: three KT-41 controllers at the addresses 1, 5
// and 17, each with a serial number and a plant of its own, on one Modbus RTU
// line at 9600 bit/s served on a new pseudo-terminal on its own thread for as
// long as this object lives. Frames take as long as on a real line. Raises
// std::runtime_error when no pseudo-terminal can be made.
class DemoController {
public:
    // The addresses of the line, and the serial numbers of its controllers.
    static constexpr int kAddresses[] = {1, 5, 17};
    static constexpr int kSerialNumbers[] = {4211, 4217, 5032};

    DemoController();
    ~DemoController();
    DemoController(const DemoController&) = delete;
    DemoController& operator=(const DemoController&) = delete;

    // The port name under which the tool reaches the line.
    QString PortName() const;

    // Plays the engineer's resistor box and current source: connects the
    // reference a confirmed calibration prompt asked for, so that the
    // simulated converter codes settle to its code (on every controller of
    // the line: the demo does not know which one the engineer calibrates).
    void PlayReference(const service::CalibrationReference& reference);

private:
    std::vector<std::unique_ptr<sim::Controller>> controllers_;
    std::unique_ptr<sim::PtyServer> server_;
};

} // namespace kt41::app
