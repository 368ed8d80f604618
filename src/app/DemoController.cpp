/*
 * Builds the simulated line of demo mode and serves it on a pseudo-terminal. The constructor makes
 * one controller for each entry of the parallel address, serial-number and plant tables. It joins
 * each later controller to the first one's line and gives only the first to the server.
 * PlayReference sets one reference on every controller.
 */
#include "DemoController.h"

#include "service/Calibration.h"
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"

#include <iterator>

namespace kt41::app {

namespace {

// Indexed in step with kAddresses and kSerialNumbers; the loop runs over kAddresses, so all three
// tables need the same length.
constexpr sim::DemoPlant kPlants[] = {sim::DemoPlant::Substation,
                                      sim::DemoPlant::TwoHeatingContours,
                                      sim::DemoPlant::PressureAndHotWater};

} // namespace

DemoController::DemoController() {
    for (std::size_t k = 0; k < std::size(kAddresses); ++k) {
        sim::ControllerOptions options;
        options.Address = std::uint8_t(kAddresses[k]);
        options.SerialNumber = std::uint16_t(kSerialNumbers[k]);
        options.Plant = kPlants[k];
        options.WireTime = true; // answers take as long as on a real line
        controllers_.push_back(std::make_unique<sim::Controller>(options));
        // Each later controller joins the first one's line, so the server, which is given only the
        // first, reaches all of them.
        if (k > 0) {
            controllers_.front()->ShareLine(*controllers_.back());
        }
    }
    server_ = std::make_unique<sim::PtyServer>(*controllers_.front());
}

DemoController::~DemoController() {
    // The reset stops serving inside the destructor's body, before controllers_ is destroyed.
    server_.reset(); // stop serving before the controllers go
}

QString DemoController::PortName() const {
    return QString::fromStdString(server_->SlavePath());
}

void DemoController::PlayReference(const service::CalibrationReference& reference) {
    for (const auto& controller : controllers_) {
        // A resistance source sets the resistance; any other source sets the current.
        if (reference.Source == service::CalibrationReference::Resistance) {
            controller->References().SetResistance(reference.Value);
        } else {
            controller->References().SetCurrent(reference.Value);
        }
    }
}

} // namespace kt41::app
