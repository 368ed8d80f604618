#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kt41::driver {

// How long the driver waits for an answer. On a serial line the waits grow with
// the frames' time on the wire at the port's baud rate; over TCP they are fixed.
// docs/protocol.md lists the resulting figures.
struct LineTimeouts {
    // Allowed for the controller to react once the request has left the line,
    // on top of the wire time of the request and of the expected answer.
    std::chrono::milliseconds Turnaround{200};
    // The silence a controller may leave inside its answer, on top of ten
    // character times; the driver's byte timeout adds HostMargin to it.
    std::chrono::milliseconds ByteGap{50};
    // Modbus TCP: the whole transaction, from sending the request to the last
    // byte of its answer, and the silence allowed inside an answer.
    std::chrono::milliseconds TcpResponse{1000};
    std::chrono::milliseconds TcpByteGap{200};
    // Serial line: after an attempt without a whole answer, let a late answer
    // pass before the next request (ExchangeTimeouts::Recovery). Off for the
    // bus scan, where silence is the usual answer and is never repeated.
    bool WaitAfterSilence = true;
    // Serial line, after a configuration write that changed the controller's
    // line speed: how long the line is left quiet before it is opened at the
    // new speed. The controller changes once the line has been quiet for 2 s.
    std::chrono::milliseconds SpeedChangeQuiet{2500};
    // Serial line: the tool's own margin on top of the longest reply delay a
    // controller is allowed, added to every deadline, and on top of the
    // longest pause inside an answer, added to the byte timeout. It covers what lies
    // between the controller's last bit on the wire and the driver noticing
    // it: a USB serial adapter's latency (up to 16 ms), the kernel handing
    // the bytes on, and the host scheduling the driver's thread. Measured on a pseudo-terminal line
    // at 19200 bit/s on a loaded 2-core machine, answers sent at the longest reply delay arrived
    // 0.7 ms late as a rule, up to 15 ms late one time in a hundred and at worst 19 ms; 30 ms
    // leaves room above that. It costs a silent address of a scan 30 ms and nothing to an answer
    // that comes.
    std::chrono::milliseconds HostMargin{30};
};

// The timeouts with another response deadline, the wait kt41ctl --timeout
// sets for slow gateways and adapters: over TCP the whole transaction
// (TcpResponse), on a serial line the controller's reply time on top of the
// wire time of the frames (Turnaround). The waits inside an answer and the
// host's margin stay.
LineTimeouts WithResponseTimeout(LineTimeouts t, std::chrono::milliseconds response);

// The waits of one attempt at a transaction.
struct ExchangeTimeouts {
    // From sending the request to the last byte of its answer. An answer that
    // is not complete by then is refused, however steadily its bytes come.
    std::chrono::microseconds Limit;
    // From sending the request to the first byte of its answer: an answer
    // that has not begun by then cannot be complete by the Limit, so the
    // attempt ends there (Limit less the answer's wire time, plus the first
    // character's own).
    std::chrono::microseconds FirstByte;
    // Silence inside an answer frame that ends it as incomplete: the longest
    // pause a controller may make and, on a serial line, the host's margin.
    std::chrono::microseconds Byte;
    // Serial line, after an attempt that ended without a whole answer: how long
    // stray bytes are left to arrive before the input is flushed, so that a late
    // answer is not taken for the answer to the next request.
    std::chrono::microseconds Recovery;
};

// Bits per character on the line: start bit, 8 data bits, no parity, 1 stop bit.
inline constexpr int kBitsPerCharacter = 10;
// Silence that ends an RTU frame, in characters (MODBUS over Serial Line V1.02, 2.5.1.1).
inline constexpr double kFrameGapCharacters = 3.5;
// Slave address and CRC around the PDU of an RTU frame.
inline constexpr std::size_t kRtuFrameOverhead = 3;

// Time that `characters` characters take on the line at `baud`.
std::chrono::microseconds WireTime(std::uint32_t baud, double characters);

// Waits of an RTU exchange whose request PDU has requestPdu bytes and whose
// correct answer has answerPdu bytes: the response timeout is the wire time of
// both frames and the frame gap between them plus Turnaround; the limit adds
// the longest pause a controller may make (ten characters and ByteGap) and the
// host's margin to it; the byte timeout is that pause and the host's margin.
ExchangeTimeouts RtuExchangeTimeouts(const LineTimeouts& t, std::uint32_t baud,
                                     std::size_t requestPdu, std::size_t answerPdu);
ExchangeTimeouts TcpExchangeTimeouts(const LineTimeouts& t);

} // namespace kt41::driver
