#include "BusScan.h"

#include "Session.h"
#include "device/Addresses.h"

#include <algorithm>
#include <array>

namespace kt41::service {

namespace {

// A gateway is asked once, at its own speed: the port's speed means nothing
// to it.
std::vector<std::uint32_t> SpeedsFor(bool gateway, std::vector<std::uint32_t> bauds) {
    if (gateway && !bauds.empty()) {
        return {0};
    }
    return bauds;
}

} // namespace

TBusScan::TBusScan(Session& session, int firstAddress, int lastAddress,
                   std::vector<std::uint32_t> bauds)
    : hold_(session, LineJob::Scan), driver_(session.Driver()), port_(*session.Model().PortRef),
      model_(session.ModelOfItsOwn()), first_(std::max(firstAddress, device::kFirstAddress)),
      last_(std::min(lastAddress, device::kLastAddress)), gateway_(session.Gateway()),
      bauds_(SpeedsFor(gateway_, std::move(bauds))), originalBaud_(port_.BaudRate),
      address_(first_), total_(std::max(0, last_ - first_ + 1) * int(bauds_.size())) {
    finished_ = total_ == 0;
}

TBusScan::~TBusScan() {
    try {
        Finish();
    } catch (...) {
        // closing the port does not throw; nothing to report from a destructor
    }
}

std::uint32_t TBusScan::CurrentBaud() const {
    return speed_ < bauds_.size() ? bauds_[speed_] : 0;
}

bool TBusScan::AlreadyFound(int address) const {
    return std::any_of(found_.begin(), found_.end(),
                       [address](const TScanFinding& f) { return f.Address == address; });
}

void TBusScan::OpenSpeed() {
    port_.Close();
    if (!gateway_) {
        port_.BaudRate = bauds_[speed_];
    }
    driver_.SetProbing(true);
    speedOpen_ = true;
}

void TBusScan::Probe(int address) {
    std::array<std::uint8_t, 2> version{};
    // One question per address: the driver opens the line at the first.
    if (!model_->ConnectDevice(std::uint8_t(address), version)) {
        return;
    }
    TScanFinding finding;
    finding.Address = std::uint8_t(address);
    finding.Baud = CurrentBaud();
    finding.Version = device::VersionWord(version);
    // A controller that answered is there: its identity is asked for with
    // the usual retry, so that one lost answer does not cost its serial
    // number.
    driver_.SetProbing(false);
    device::TParamDevice identity;
    if (model_->ReadDeviceIdentity(identity)) {
        finding.SerialNumber = identity.SerialNumber;
        finding.Model = identity.Model;
        finding.Version = identity.Version;
        finding.IdentityRead = true;
    }
    driver_.SetProbing(true);
    found_.push_back(finding);
}

bool TBusScan::Step() {
    if (finished_ || cancelled_) {
        Finish();
        return false;
    }
    if (!speedOpen_) {
        OpenSpeed();
    }

    const int address = address_;
    if (!AlreadyFound(address)) {
        try {
            Probe(address);
        } catch (const driver::SerialPortError& error) {
            portError_ = error;
            Finish();
            return false;
        }
    }
    ++done_;
    if (address_ < last_) {
        ++address_;
    } else {
        address_ = first_;
        ++speed_;
        speedOpen_ = false;
        if (speed_ >= bauds_.size()) {
            Finish();
        }
    }
    return !finished_;
}

void TBusScan::Cancel() {
    cancelled_ = true;
}

void TBusScan::Finish() {
    hold_.Release();
    if (finished_ && !port_.Connected() && port_.BaudRate == originalBaud_) {
        return;
    }
    finished_ = true;
    driver_.SetProbing(false);
    port_.Close();
    port_.BaudRate = originalBaud_;
}

} // namespace kt41::service
