#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kt41::driver {
class ComPort;
}

namespace kt41::conform {

// What one request sent on the line brought back.
struct RawAnswer {
    enum class Outcome {
        Answer,      // a whole frame for the request: its PDU (an exception reply too)
        NoAnswer,    // nothing came in time (a gateway's 0x0A or 0x0B is an Answer)
        Cut,         // the answer stopped half-way for longer than the byte timeout
        Late,        // the answer was not complete by the exchange's deadline
        Damaged,     // a frame that could not be framed or had a bad checksum
        WrongAnswer, // a whole frame from another unit or for another function
        Other,       // the port is not open, or the request could not be sent
    };
    Outcome What = Outcome::Other;
    std::vector<std::uint8_t> Pdu; // Answer: function code and data
    std::string Detail;            // the line's own account, for a report
    // Serial line: when the answer's bytes came, counted from the request
    // handed to the line, and the longest silence inside the answer (the
    // next byte's own time included) with the bytes that came before it.
    std::optional<std::chrono::microseconds> FirstByte;
    std::optional<std::chrono::microseconds> LastByte;
    std::chrono::microseconds LongestSilence{0};
    std::size_t SilenceAfter = 0;
};

// The line to one controller as the conformance check uses it: raw Modbus
// requests, one attempt each, with what the line saw of the answer's timing.
// Built by the program over its driver's open line (kt41ctl's main.cpp), so
// that the check reaches requests the driver's functions never send
// (exceptions, broadcasts, any register) and judges the words themselves.
class RawLine {
public:
    virtual ~RawLine() = default;

    // Sends the request PDU (function code and data) to `unit` and waits for
    // its answer; answerPdu, the length of a correct answer's PDU, sets the
    // waits as for every exchange of the tool. Unit 0 is a broadcast: nothing
    // is expected, and the wait is as long as for an answer. A line that
    // fails raises driver::SerialPortError.
    virtual RawAnswer Exchange(std::uint8_t unit, std::span<const std::uint8_t> request,
                               std::size_t answerPdu) = 0;
    // A Modbus TCP gateway rather than a serial line.
    virtual bool Gateway() const = 0;
    // The serial line's speed in bit/s.
    virtual std::uint32_t Baud() const = 0;
    // Serial line: closes the line and opens it again at `baud`, at once.
    virtual void Reopen(std::uint32_t baud) = 0;
};

// Makes the raw line over a port that the driver has opened.
using RawLineOpener = std::function<std::unique_ptr<RawLine>(driver::ComPort&)>;

} // namespace kt41::conform
