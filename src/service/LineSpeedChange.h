#pragma once

// A configuration write can change the line speed of the controller (the
// device parameters' MBS_speed). The controller answers the write at its old
// speed and takes the new one once the line has been quiet for 2 s; the tool
// then follows it there on a serial line. Behind a Modbus TCP gateway it
// cannot: the gateway keeps talking at its own speed, so such a write cuts
// the controller off from the gateway. docs/protocol.md, "Line speed".

#include "device/LineSpeed.h"
#include "device/TKT41.h"

#include <optional>

namespace kt41::service {

// Whether the port is a Modbus TCP gateway ("tcp://host:port").
bool IsGateway(const driver::ComPort& port);

// What writing the model's device parameters does to the line speed of the
// connected controller: on a serial line the controller runs at the port's
// speed, since it answers at no other; behind a gateway the tool reads the
// controller's code first (identity and device parameters, into a model of
// its own; From stays 0 when that fails). nullopt when the speed stays or
// the model's code names no speed.
std::optional<device::TSpeedChange> SpeedChangeOfWrite(const device::TKT41& model);

// Whether the latest configuration write reached the device parameters, so
// that the controller is to change its speed.
bool DeviceParamsWritten(const device::TKT41& model);

// After a configuration write that changed the speed on a serial line: the
// driver lets the line stay quiet until the controller has changed, opens the
// port at the new speed, and the controller is asked for its identity there
// (two tries, as a connect). True when it answered at the new speed. A
// SerialPortError of the line reaches the caller.
bool FollowSpeedChange(device::TKT41& model, const device::TSpeedChange& change);

} // namespace kt41::service
