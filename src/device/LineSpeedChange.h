#pragma once

// A configuration write can change the line speed of the controller (the
// device parameters' MBS_speed). The controller answers the write at its old
// speed and takes the new one once the line has been quiet for 2 s; the tool
// then follows it there on a serial line. Behind a Modbus TCP gateway it
// cannot: the gateway keeps talking at its own speed, so such a write cuts
// the controller off from the gateway. docs/protocol.md, "Line speed".

#include "TKT41.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kt41::device {

// The line speed a MBS_speed code stands for: 0 is 9600 bit/s, 1 is 19200.
// nullopt for another code, which changes no controller's speed.
std::optional<std::uint32_t> LineSpeedOfCode(std::uint16_t code);

// Whether the port is a Modbus TCP gateway ("tcp://host:port").
bool IsGateway(const driver::ComPort& port);

// A change of the controller's line speed.
struct TSpeedChange {
    std::uint32_t From = 0; // 0: not known (a gateway that did not tell)
    std::uint32_t To = 0;
};

// What writing the model's device parameters does to the line speed of the
// connected controller: on a serial line the controller runs at the port's
// speed, since it answers at no other; behind a gateway the tool reads the
// controller's code first (identity and device parameters, into a model of
// its own; From stays 0 when that fails). nullopt when the speed stays or
// the model's code names no speed.
std::optional<TSpeedChange> SpeedChangeOfWrite(const TKT41& model);

// Whether the latest configuration write reached the device parameters, so
// that the controller is to change its speed.
bool DeviceParamsWritten(const TKT41& model);

// After a configuration write that changed the speed on a serial line: the
// driver lets the line stay quiet until the controller has changed, opens the
// port at the new speed, and the controller is asked for its identity there
// (two tries, as a connect). True when it answered at the new speed. A
// SerialPortError of the line reaches the caller.
bool FollowSpeedChange(TKT41& model, const TSpeedChange& change);

// What became of the connection after the controller changed its speed.
enum class TSpeedFollow {
    Followed, // it answers at the new speed
    NoAnswer, // it does not answer at the new speed
    Gateway,  // behind a gateway: the tool cannot follow
};

// "Скорость связи прибора изменена: 19200 бит/с." and what became of the
// connection; for the log and standard error.
std::string SpeedChangedText(const TSpeedChange& change, TSpeedFollow outcome);
// The warning before a write that would change the speed of a controller
// behind a gateway.
std::string GatewaySpeedChangeText(const TSpeedChange& change);

} // namespace kt41::device
