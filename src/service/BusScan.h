#pragma once

#include "Session.h"
#include "device/TKT41.h"

#include <memory>

#include <cstdint>
#include <vector>

namespace kt41::service {

// A controller that answered the bus scan.
struct TScanFinding {
    std::uint8_t Address = 0;
    // The speed it answered at; 0 behind a gateway (the gateway's own).
    std::uint32_t Baud = 0;
    // From the identity block, when the read that follows the answer
    // succeeded (IdentityRead); otherwise the serial number is not known and
    // is never shown as a number.
    std::uint16_t SerialNumber = 0;
    std::uint16_t Model = 0;
    std::uint16_t Version = 0; // low byte "." high byte
    bool IdentityRead = false;
};

// Looks for controllers on a line, one address at a time (docs/protocol.md,
// "Bus scan"): the probe is the connect's request, the identity's first four
// words, sent once with the driver in its probing mode (the usual waits, so
// that every controller that keeps to the documented timing is found, but no
// retry and no pause after silence). A controller that answers is asked for
// its whole identity, with the usual retry. On a serial line each speed is
// tried in turn, and an address that answered at one speed is not asked
// again at the next: a controller listens at one speed only. Behind a gateway
// the scan asks once, at the gateway's own speed. The range is kept to the
// controller addresses (Addresses.h). The scan runs a step (one address) at a
// time, so that a window can show progress and take a cancel click between
// two steps, and the command line can stop on Ctrl+C.
//
// The scan asks through a model of its own on the session's driver and port
// (Session::ModelOfItsOwn), so the session's model keeps its address; the
// port is closed before each speed is opened and when the scan ends (Finish
// or the destructor), and gets its baud rate back. It holds the session's
// line while it lives. A SerialPortError of the driver (the port missing or
// busy) ends the scan and is kept in PortError().
class TBusScan {
public:
    // The session's line is not connected: the scan needs it to itself.
    TBusScan(Session& session, int firstAddress, int lastAddress, std::vector<std::uint32_t> bauds);
    ~TBusScan();
    TBusScan(const TBusScan&) = delete;
    TBusScan& operator=(const TBusScan&) = delete;

    // Asks the next address; false once every address was asked at every
    // speed, or after Cancel.
    bool Step();
    // Stops the scan: the next Step returns false and the port is closed.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    // Ends the scan now: probing off, port closed, its speed restored.
    void Finish();

    // Addresses asked so far (skipped ones included) and in all.
    int Done() const { return done_; }
    int Total() const { return total_; }
    // The address and speed the next Step asks; meaningful while !Finished().
    // The speed is 0 behind a gateway.
    int CurrentAddress() const { return address_; }
    std::uint32_t CurrentBaud() const;
    bool Gateway() const { return gateway_; }
    bool Finished() const { return finished_; }

    const std::vector<TScanFinding>& Found() const { return found_; }
    // The line's failure that ended the scan.
    const std::optional<driver::SerialPortError>& PortError() const { return portError_; }

private:
    bool AlreadyFound(int address) const;
    void OpenSpeed();
    void Probe(int address);

    LineHold hold_;
    driver::Kt41Driver& driver_;
    driver::ComPort& port_;
    std::unique_ptr<device::TKT41> model_;
    const int first_;
    const int last_;
    const bool gateway_;
    const std::vector<std::uint32_t> bauds_;
    const std::uint32_t originalBaud_;
    std::size_t speed_ = 0;
    int address_;
    int done_ = 0;
    int total_;
    bool speedOpen_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    std::vector<TScanFinding> found_;
    std::optional<driver::SerialPortError> portError_;
};

} // namespace kt41::service
