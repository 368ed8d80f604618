#pragma once

#include <cstdint>

namespace kt41::driver {

// Why a driver function returned false, as far as the user can tell the cases
// apart. The line itself failing is not among them: that is SerialPortError.
enum class ExchangeFault {
    None,        // the last call succeeded
    NoAnswer,    // nothing came back within the deadline, twice
    Damaged,     // an answer came, cut off or with a bad checksum or header
    WrongAnswer, // a whole answer, but from another unit, for another function
                 // or of the wrong length
    Refused,     // the controller answered with an exception: it refused the request
    LineBusy,    // the line never fell quiet for the request to be sent: nothing was sent
    Other,       // the port is not open, or the call itself was invalid
};

// The fault of the last call with the code of the exception reply that ended
// it: a controller's refusal, or a gateway's word that nobody answered behind
// it (which counts as NoAnswer). ExceptionCode 0: no exception reply came.
struct ExchangeFailure {
    ExchangeFault Fault = ExchangeFault::None;
    std::uint8_t ExceptionCode = 0;

    bool operator==(const ExchangeFailure&) const = default;
};

} // namespace kt41::driver
