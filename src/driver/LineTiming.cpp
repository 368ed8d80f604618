#include "LineTiming.h"

#include <algorithm>
#include <cmath>

namespace kt41::driver {

using std::chrono::microseconds;

microseconds WireTime(std::uint32_t baud, double characters) {
    const double bauds = double(std::max<std::uint32_t>(baud, 1));
    return microseconds(std::llround(characters * kBitsPerCharacter * 1e6 / bauds));
}

ExchangeTimeouts RtuExchangeTimeouts(const LineTimeouts& t, std::uint32_t baud,
                                     std::size_t requestPdu, std::size_t answerPdu) {
    const double wire = double(requestPdu + kRtuFrameOverhead) + kFrameGapCharacters +
                        double(answerPdu + kRtuFrameOverhead);
    const microseconds response = WireTime(baud, wire) + t.Turnaround;
    ExchangeTimeouts e{};
    // The longest pause a controller may make inside its answer; the driver
    // waits its own margin longer, as it does for the answer's last byte, so
    // that an answer pausing that long is taken however late the host sees
    // the next character.
    const microseconds pause = WireTime(baud, 10) + t.ByteGap;
    e.Byte = pause + t.HostMargin;
    e.Limit = response + pause + t.HostMargin;
    e.FirstByte = e.Limit - WireTime(baud, double(answerPdu + kRtuFrameOverhead - 1));
    e.Recovery = t.WaitAfterSilence ? response : microseconds(0);
    return e;
}

LineTimeouts WithResponseTimeout(LineTimeouts t, std::chrono::milliseconds response) {
    t.TcpResponse = response;
    t.Turnaround = response;
    return t;
}

ExchangeTimeouts TcpExchangeTimeouts(const LineTimeouts& t) {
    ExchangeTimeouts e{};
    e.Limit = t.TcpResponse;
    e.FirstByte = t.TcpResponse;
    e.Byte = t.TcpByteGap;
    e.Recovery = microseconds(0); // late answers are told apart by their transaction id
    return e;
}

} // namespace kt41::driver
