#pragma once

#include "driver/ExchangeFault.h"
#include "driver/SerialPortError.h"

#include <string>
#include <string_view>

namespace kt41::catalogue {

// What the user is told when the line or an exchange fails. The GUI shows the
// port-busy box for every port error and logs the cause after it; kt41ctl
// prints the cause as its error line. Both take the texts from here.

// The box the GUI shows for every SerialPortError; it ends in four blanks.
inline constexpr std::string_view kPortBusyText =
    "Последовательный порт занят другим приложением ...    ";

// Why the line failed, as one sentence naming the port: "Порт /dev/ttyUSB9:
// нет такого устройства (адаптер не подключён?)." and the like.
std::string PortFaultText(driver::PortFault fault, const std::string& port);

// Why an exchange with the controller failed, as a phrase that follows a colon:
// "нет ответа", "ответ искажён (помехи на линии или другая скорость)", ...
// Empty for ExchangeFault::None.
std::string ExchangeFaultText(driver::ExchangeFault fault);

} // namespace kt41::catalogue
